#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/audio/audio_system.h"
#include "platform/engine/game_settings.h"
#include "platform/core/input_state.h"
#include "platform/services/application.h"
#include "platform/store/store.h"
#include "support/log_capture.h"

namespace {

using platform::GameSettings;
using platform::Key;
using Row = platform::GameSettings::Row;

struct SettingsRun {
    platform::Store store = platform::Store::OpenInMemory();
    platform::AudioSystem audio;
    platform::InputState input;
    platform::Application app;
    GameSettings settings;

    void Load() {
        settings.Bind(&store, &audio, &input, &app);
        settings.Load();
    }
    void Key1(Key k) {
        input.BeginFrame();
        input.PressKey(k);
        settings.HandleKeys(input);
        input.BeginFrame();
        input.ReleaseKey(k);
    }
};

// A fresh save reads the defaults and writes nothing; stored values are read and carried out.
TEST(GameSettings, ReadsDefaultsAndStoredValuesAndCarriesThemOut) {
    testing_support::LogCapture log;
    {
        SettingsRun r;
        r.Load();
        EXPECT_EQ(r.settings.Values(), platform::PlayerSettings{});
        EXPECT_FALSE(r.store.HasKey("sound")) << "loading alone wrote the save";
        EXPECT_FLOAT_EQ(r.audio.MusicVolume(), 0.8f);
        EXPECT_EQ(r.settings.Quality().renderScale, 1.0f);
    }
    SettingsRun r;
    r.store.SetInt("sound", 30);
    r.store.SetInt("music", 0);
    r.store.SetInt("mastervolume", 50);
    r.store.SetFloat("sensivity", 2.5f);
    r.store.SetInt("lowquality", 1);
    r.store.SetInt("fullscreen", 1);
    r.store.SetInt("autoshoot", 0);
    r.Load();
    const platform::PlayerSettings& v = r.settings.Values();
    EXPECT_FLOAT_EQ(v.effectsVolume, 0.3f);
    EXPECT_FLOAT_EQ(v.musicVolume, 0.0f);
    EXPECT_FLOAT_EQ(v.masterVolume, 0.5f);
    EXPECT_FLOAT_EQ(v.sensitivity, 2.5f);
    EXPECT_TRUE(v.lowQuality && v.fullScreen && !v.autoShoot);
    EXPECT_FLOAT_EQ(r.audio.EffectsVolume(), 0.3f);
    EXPECT_FLOAT_EQ(r.audio.MasterVolume(), 0.5f);
    EXPECT_FLOAT_EQ(r.input.LookSensitivity(), 2.5f);
    EXPECT_LT(r.settings.Quality().renderScale, 1.0f);
    EXPECT_FALSE(r.settings.Quality().fog);
    EXPECT_TRUE(r.app.FullScreen()) << "the stored full screen was not asked of the window";
}

// Values out of range (hand-edited or from an older build) are held to range for play, said
// once each, and the save keeps what it had until the player changes the setting.
TEST(GameSettings, OutOfRangeStoredValuesAreHeldNotRewritten) {
    testing_support::LogCapture log;
    SettingsRun r;
    r.store.SetInt("sound", 250);
    r.store.SetInt("music", -4);
    r.store.SetFloat("sensivity", 40.0f);
    r.Load();
    EXPECT_FLOAT_EQ(r.settings.Values().effectsVolume, 1.0f);
    EXPECT_FLOAT_EQ(r.settings.Values().musicVolume, 0.0f);
    EXPECT_FLOAT_EQ(r.settings.Values().sensitivity, GameSettings::kMaxSensitivity);
    EXPECT_EQ(log.Count("stored 'sound' is 250"), 1);
    EXPECT_EQ(log.Count("stored 'sensivity' is 40"), 1);
    EXPECT_EQ(r.store.GetInt("sound"), 250) << "loading rewrote a stored value";
}

// Each change is written (committed) at once, only the keys that changed; the same value twice
// touches the disk once.
TEST(GameSettings, ChangesAreWrittenAtOnceAndOnlyWhenTheyChange) {
    testing_support::LogCapture log;
    SettingsRun r;
    r.Load();
    platform::PlayerSettings v = r.settings.Values();
    v.musicVolume = 0.25f;
    r.settings.Set(v);
    EXPECT_EQ(r.store.GetInt("music"), 25);
    EXPECT_EQ(r.store.GetInt("sound"), 100) << "the first change keeps every setting in the save";
    const uint64_t commits = r.store.CommitCount();
    r.settings.Set(v);
    EXPECT_EQ(r.store.CommitCount(), commits);
    v.lowQuality = true;
    r.settings.Set(v);
    EXPECT_EQ(r.store.CommitCount(), commits + 1);
    EXPECT_EQ(r.store.GetInt("lowquality"), 1);
    // NaN and out-of-range values from a caller are held too.
    v.masterVolume = std::nanf("");
    v.sensitivity = -3;
    r.settings.Set(v);
    EXPECT_FLOAT_EQ(r.settings.Values().masterVolume, 1.0f);
    EXPECT_FLOAT_EQ(r.settings.Values().sensitivity, GameSettings::kMinSensitivity);
}

// The screen walked by keys: rows wrap, left and right step a volume by 10 % (held at the
// ends) and flip a choice, Return flips a choice and closes on CLOSE, Escape closes.
TEST(GameSettings, TheScreenAnswersTheKeys) {
    testing_support::LogCapture log;
    SettingsRun r;
    r.Load();
    GameSettings& s = r.settings;
    s.Open();
    ASSERT_TRUE(s.IsOpen());
    EXPECT_EQ(s.Focus(), Row::Master);
    r.Key1(Key::Up);
    EXPECT_EQ(s.Focus(), Row::Close) << "up from the top row wraps to the bottom";
    r.Key1(Key::Down);
    r.Key1(Key::Down); // Music
    r.Key1(Key::Left);
    EXPECT_EQ(std::lround(s.Values().musicVolume * 100), 70);
    for (int i = 0; i < 12; ++i) r.Key1(Key::Right);
    EXPECT_EQ(std::lround(s.Values().musicVolume * 100), 100);
    r.Key1(Key::Tab);
    r.Key1(Key::Tab);
    r.Key1(Key::Tab); // Quality
    EXPECT_EQ(s.Focus(), Row::Quality);
    r.Key1(Key::Return);
    EXPECT_TRUE(s.Values().lowQuality);
    r.Key1(Key::Right);
    EXPECT_FALSE(s.Values().lowQuality);
    s.SetFocus(Row::Close);
    r.Key1(Key::Return);
    EXPECT_FALSE(s.IsOpen());
    s.Open();
    r.Key1(Key::Escape);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(r.store.GetInt("music"), 100);
}

} // namespace
