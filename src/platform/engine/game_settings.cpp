/*
 * Holds the player's settings in one value, and moves it between the store, the settings screen
 * and the modules that act on it. Every change takes the same path through Set: hold to range,
 * store what changed, carry out. Load fills the value from the store and carries it out without
 * writing anything back. The screen part keeps an open flag and a focused row; key presses become
 * focus moves or steps, and the steps end in Set as well.
 */
#include "platform/engine/game_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/input_state.h"
#include "platform/reflect/type_registry.h"
#include "platform/services/application.h"
#include "platform/store/store.h"

namespace platform {
namespace {

constexpr const char* kEffects = "sound";
constexpr const char* kMusic = "music";
constexpr const char* kMaster = "mastervolume";
constexpr const char* kSensitivity = "sensivity"; // the key as the store has always spelt it
constexpr const char* kLowQuality = "lowquality";
constexpr const char* kFullScreen = "fullscreen";
constexpr const char* kAutoShoot = "autoshoot";

constexpr float kVolumeStep = 0.1f, kSensitivityStep = 0.1f;

// The finite test comes first because std::clamp would hand a NaN straight back. With a range of
// 0..1, 1.1 becomes 1, while NaN or infinity becomes the fallback.
float HeldTo(float v, float lo, float hi, float fallback) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }

// The game-wide values the level's shooter kit reads for these settings, when the game has them.
void SetGameWide(std::string_view name, const Value& v) {
    // A name that isn't registered is passed over silently, so the settings also work without the
    // game's own types.
    if (StaticInfo* s = FindStatic(name)) SetStaticValue(*s, v);
}

// Rounds to the nearest whole percent instead of cutting off, so a float product just below 80
// still gives 80.
int Percent(float v) { return static_cast<int>(std::lround(v * 100.0f)); }

// A stored percent, or the default when absent; out of range is held, with one line.
float ReadPercent(const Store& s, const char* key, float fallback) {
    // An absent key is normal and gives the default without a log line. A stored 130 logs once and
    // reads as 1.0; a stored -5 reads as 0.
    if (!s.HasKey(key)) return fallback;
    const int v = s.GetInt(key);
    if (v < 0 || v > 100) {
        LOG_WARN("settings: stored '%s' is %d, not 0..100; held to range", key, v);
        return std::clamp(v, 0, 100) / 100.0f;
    }
    return float(v) / 100.0f;
}

// Any stored number but 0 counts as on.
bool ReadFlag(const Store& s, const char* key, bool fallback) { return s.HasKey(key) ? s.GetInt(key) != 0 : fallback; }

} // namespace

std::string_view GameSettings::RowLabel(Row r) {
    switch (r) {
    case Row::Master: return "Master volume";
    case Row::Music: return "Music volume";
    case Row::Effects: return "Effects volume";
    case Row::Sensitivity: return "Mouse / stick sensitivity";
    case Row::Quality: return "Graphics quality";
    case Row::FullScreen: return "Full screen";
    case Row::AutoShoot: return "Auto fire";
    case Row::Close: return "CLOSE";
    case Row::Count: break;
    }
    return "";
}

// For the volumes and sensitivity the returned view points into the caller's buffer, so it lasts
// only as long as that buffer and until its next use. The other rows return fixed text and leave
// the buffer alone. A volume of 0.8 shows as "80 %".
std::string_view GameSettings::RowValue(Row r, std::array<char, 32>& b) const {
    int n = 0;
    switch (r) {
    case Row::Master: n = std::snprintf(b.data(), b.size(), "%d %%", Percent(values_.masterVolume)); break;
    case Row::Music: n = std::snprintf(b.data(), b.size(), "%d %%", Percent(values_.musicVolume)); break;
    case Row::Effects: n = std::snprintf(b.data(), b.size(), "%d %%", Percent(values_.effectsVolume)); break;
    case Row::Sensitivity: n = std::snprintf(b.data(), b.size(), "%.1f", double(values_.sensitivity)); break;
    case Row::Quality: return values_.lowQuality ? "Low" : "High";
    case Row::FullScreen: return values_.fullScreen ? "On" : "Off";
    case Row::AutoShoot: return values_.autoShoot ? "On" : "Off";
    case Row::Close:
    case Row::Count: return "";
    }
    // snprintf returns the length it wanted to write, or a negative number on error; the clamp
    // keeps the view within the 31 characters that can really be there.
    return std::string_view(b.data(), size_t(std::clamp(n, 0, int(b.size()) - 1)));
}

// Only stores the pointers, which stay owned by the caller and must outlive their use here.
// Nothing is read or carried out until Load or Set.
void GameSettings::Bind(Store* store, AudioSystem* audio, InputState* input, Application* app) {
    store_ = store;
    audio_ = audio;
    input_ = input;
    app_ = app;
}

PlayerSettings GameSettings::Held(PlayerSettings v) {
    // A default-made value supplies the fallbacks, so the defaults are written down in one place,
    // the struct itself.
    const PlayerSettings d;
    v.masterVolume = HeldTo(v.masterVolume, 0, 1, d.masterVolume);
    v.musicVolume = HeldTo(v.musicVolume, 0, 1, d.musicVolume);
    v.effectsVolume = HeldTo(v.effectsVolume, 0, 1, d.effectsVolume);
    v.sensitivity = HeldTo(v.sensitivity, kMinSensitivity, kMaxSensitivity, d.sensitivity);
    return v;
}

void GameSettings::Load() {
    // Starts from the defaults, and each read passes the current field as its fallback. With no
    // store bound, the defaults themselves are carried out.
    PlayerSettings v;
    if (store_) {
        const Store& s = *store_;
        v.effectsVolume = ReadPercent(s, kEffects, v.effectsVolume);
        v.musicVolume = ReadPercent(s, kMusic, v.musicVolume);
        v.masterVolume = ReadPercent(s, kMaster, v.masterVolume);
        if (s.HasKey(kSensitivity)) {
            const float f = s.GetFloat(kSensitivity);
            // Written as "not inside the range" so that NaN, which fails every comparison, is
            // logged too. The raw value is passed on and Held mends it below: 5 becomes 3, NaN
            // becomes 1.
            if (!(f >= kMinSensitivity && f <= kMaxSensitivity))
                LOG_WARN("settings: stored '%s' is %g, not %g..%g; held to range", kSensitivity, double(f),
                         double(kMinSensitivity), double(kMaxSensitivity));
            v.sensitivity = f;
        }
        v.lowQuality = ReadFlag(s, kLowQuality, v.lowQuality);
        v.fullScreen = ReadFlag(s, kFullScreen, v.fullScreen);
        v.autoShoot = ReadFlag(s, kAutoShoot, v.autoShoot);
    }
    values_ = Held(v);
    Apply();
}

void GameSettings::Set(PlayerSettings v) {
    // Held comes first so that neither the store nor the modules see a value out of range. values_
    // must be replaced before Write, which compares it with the old copy.
    v = Held(v);
    const PlayerSettings before = values_;
    values_ = v;
    Write(before);
    Apply();
}

// Only the keys whose value changed are written; each write is committed before it returns.
void GameSettings::Write(const PlayerSettings& before) {
    if (!store_) return;
    Store& s = *store_;
    const PlayerSettings& v = values_;
    // Volumes are compared as whole percents because that is what is stored: going from 0.800 to
    // 0.804 writes nothing. A missing key is written even when its value is unchanged, so the
    // first Set fills in every key.
    if (Percent(v.effectsVolume) != Percent(before.effectsVolume) || !s.HasKey(kEffects))
        s.SetInt(kEffects, Percent(v.effectsVolume));
    if (Percent(v.musicVolume) != Percent(before.musicVolume) || !s.HasKey(kMusic)) s.SetInt(kMusic, Percent(v.musicVolume));
    if (Percent(v.masterVolume) != Percent(before.masterVolume) || !s.HasKey(kMaster))
        s.SetInt(kMaster, Percent(v.masterVolume));
    if (v.sensitivity != before.sensitivity || !s.HasKey(kSensitivity)) s.SetFloat(kSensitivity, v.sensitivity);
    if (v.lowQuality != before.lowQuality || !s.HasKey(kLowQuality)) s.SetInt(kLowQuality, v.lowQuality ? 1 : 0);
    if (v.fullScreen != before.fullScreen || !s.HasKey(kFullScreen)) s.SetInt(kFullScreen, v.fullScreen ? 1 : 0);
    if (v.autoShoot != before.autoShoot || !s.HasKey(kAutoShoot)) s.SetInt(kAutoShoot, v.autoShoot ? 1 : 0);
}

void GameSettings::Apply() {
    if (audio_) audio_->SetVolumes(values_.masterVolume, values_.musicVolume, values_.effectsVolume);
    if (input_) input_->SetLookSensitivity(values_.sensitivity);
    quality_ = values_.lowQuality ? RenderQuality::Low() : RenderQuality::High();
    // The application is only asked to toggle, so its present state is compared first; toggling
    // without a difference would switch the wrong way.
    if (app_ && app_->FullScreen() != values_.fullScreen) app_->ToggleFullScreen();
    SetGameWide("PlayerPref.AutoFire", Value(values_.autoShoot));
    SetGameWide("PlayerPref.Sensitivity", Value(values_.sensitivity));
    // Music has no part in this: it is false as soon as either the effects or the master volume is
    // 0.
    SetGameWide("PlayerPref.IsSoundOn", Value(values_.effectsVolume > 0 && values_.masterVolume > 0));
}

void GameSettings::Open() {
    if (open_) return;
    open_ = true;
    LOG_INFO("settings screen opened");
    focus_ = Row::Master;
    // The window may have left or entered full screen by its own key since the last look.
    if (app_ && app_->FullScreen() != values_.fullScreen) {
        // The window's state wins over the stored one here. Going through Set also stores it, and
        // Apply then finds both equal and does not toggle.
        PlayerSettings v = values_;
        v.fullScreen = app_->FullScreen();
        Set(v);
    }
}

void GameSettings::Close() {
    if (!open_) return;
    open_ = false;
    LOG_INFO("settings screen closed");
}

void GameSettings::MoveFocus(int step) {
    // Wraps at both ends. step % kRows may be negative, so kRows is added before the last
    // remainder: with 8 rows, -1 from row 0 gives (0 - 1 + 8) % 8 = 7, and +1 from row 7 gives 16
    // % 8 = 0.
    const int i = (static_cast<int>(focus_) + step % kRows + kRows) % kRows;
    focus_ = static_cast<Row>(i);
}

void GameSettings::Step(Row r, int direction) {
    PlayerSettings v = values_;
    const float d = float(direction);
    switch (r) {
    // Rounding to tenths puts an uneven value back on the grid and stops float errors from piling
    // up: 0.83 plus a step is 0.93, which becomes 0.9. Going past an end is left to Set, which
    // holds 1.1 to 1.
    case Row::Master: v.masterVolume = std::round((v.masterVolume + d * kVolumeStep) * 10.0f) / 10.0f; break;
    case Row::Music: v.musicVolume = std::round((v.musicVolume + d * kVolumeStep) * 10.0f) / 10.0f; break;
    case Row::Effects: v.effectsVolume = std::round((v.effectsVolume + d * kVolumeStep) * 10.0f) / 10.0f; break;
    case Row::Sensitivity: v.sensitivity = std::round((v.sensitivity + d * kSensitivityStep) * 10.0f) / 10.0f; break;
    // The choices have two states, so left and right both flip them and the direction is ignored.
    case Row::Quality: v.lowQuality = !v.lowQuality; break;
    case Row::FullScreen: v.fullScreen = !v.fullScreen; break;
    case Row::AutoShoot: v.autoShoot = !v.autoShoot; break;
    case Row::Close:
    case Row::Count: return;
    }
    Set(v);
}

void GameSettings::Press(Row r) {
    if (r == Row::Close) return Close();
    // Return does nothing on the volume and sensitivity rows, where it would have no direction.
    if (r == Row::Quality || r == Row::FullScreen || r == Row::AutoShoot) Step(r, 1);
}

// While the screen is open this returns true even if no key was pressed, so the caller can tell
// that the frame's keys belong to the screen.
bool GameSettings::HandleKeys(const InputState& in) {
    if (!open_) return false;
    if (in.GetKeyDown(Key::Escape) || in.GetKeyDown(Key::Pause)) {
        // Returns at once, so no other key of the same frame still changes a setting on a closed
        // screen.
        Close();
        return true;
    }
    // Focus moves are handled before changes, so Down and Right in the same frame change the row
    // just moved to.
    if (in.GetKeyDown(Key::Up)) MoveFocus(-1);
    if (in.GetKeyDown(Key::Down)) MoveFocus(1);
    if (in.GetKeyDown(Key::Tab)) MoveFocus(in.GetKey(Key::LeftShift) ? -1 : 1);
    if (in.GetKeyDown(Key::Left)) Step(focus_, -1);
    if (in.GetKeyDown(Key::Right)) Step(focus_, 1);
    if (in.GetKeyDown(Key::Return)) Press(focus_);
    return true;
}

} // namespace platform
