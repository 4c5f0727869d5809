// A desktop player's keys in the real window on a private virtual display, the
// keys typed through the display server (the window's own queue where the key
// tool is missing): Escape pauses and resumes a level; Escape in the main menu
// opens the exit confirmation and No closes it; Return on the main menu starts
// play; the arrow keys move a visible focus ring and Return presses the focused
// button; a settings change made with the keys survives a restart (kept on disk).
// Then the window is resized to tiny and huge sizes, minimised and restored on
// displays of 640 x 360, 1280 x 720 and 2560 x 1440 without a crash or a
// stretched interface.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/engine/desktop_controls.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_settings.h"
#include "platform/core/input_state.h"
#include "platform/reflect/type_registry.h"
#include "platform/scenes/scene_manager.h"
#include "platform/services/platform_services.h"
#include "platform/store/store.h"
#include "platform/testing/scenario_runner.h"
#include "platform/ui/rect_transform.h"
#include "support/log_capture.h"
#include "support/window_test.h"

namespace {

namespace fs = std::filesystem;
using platform::Key;
using platform::Vec2;

class DesktopKeysE2E : public testing_support::WindowTest {
protected:
    // Types a key and runs frames until `done`.
    template <class F>
    bool TypeUntil(Key k, F done) {
        Type(k);
        return FramesUntil(done, 120);
    }
};

TEST_F(DesktopKeysE2E, EscapePausesAndResumesALevel) {
    testing_support::LogCapture log;
    platform::Store store = platform::Store::OpenInMemory();
    OpenGame(store);
    ASSERT_TRUE(engine_->Scenes().LoadSceneNow("level1"));
    Frames(5);
    ASSERT_FALSE(Active("Canvas/PausedDialog"));
    EXPECT_TRUE(TypeUntil(Key::Escape, [&] { return Active("Canvas/PausedDialog"); })) << "Escape opened no pause dialog";
    Frames(2);
    EXPECT_EQ(world_->GetClock().TimeScale(), 0.0f);
    // Pausing may put up an interstitial: Escape closes that first, then the dialog.
    for (int i = 0; i < 3 && Active("Canvas/PausedDialog"); ++i) TypeUntil(Key::Escape, [&] { return !Active("Canvas/PausedDialog"); });
    EXPECT_FALSE(Active("Canvas/PausedDialog")) << "Escape did not close the pause dialog";
    EXPECT_EQ(world_->GetClock().TimeScale(), 1.0f);
    EXPECT_EQ(engine_->Scenes().CurrentIndex(), 3) << "the level goes on";
}

TEST_F(DesktopKeysE2E, EscapeInTheMenuAsksAndNoCloses) {
    testing_support::LogCapture log;
    platform::Store store = platform::Store::OpenInMemory();
    OpenGame(store);
    ASSERT_TRUE(engine_->Scenes().LoadSceneNow(0));
    Frames(5);
    platform::ExitDialog& dialog = engine_->Services().exitDialog;
    ASSERT_TRUE(TypeUntil(Key::Escape, [&] { return dialog.Visible(); })) << "Escape opened no exit confirmation";
    Frames(2);
    DocsShot("exit_dialog_keys.png");
    // No, clicked where it is drawn.
    Vec2 no;
    ASSERT_TRUE(window_->DialogButton(platform::ExitDialog::kNo, no));
    window_->PushClick(no);
    EXPECT_TRUE(FramesUntil([&] { return !dialog.Visible(); }, 60)) << "No did not close the confirmation";
    EXPECT_FALSE(engine_->Services().application.QuitRequested());
    // And again by keys: Escape opens, Escape (No) closes.
    ASSERT_TRUE(TypeUntil(Key::Escape, [&] { return dialog.Visible(); }));
    EXPECT_TRUE(TypeUntil(Key::Escape, [&] { return !dialog.Visible(); }));
    EXPECT_FALSE(engine_->Services().application.QuitRequested());
    EXPECT_EQ(engine_->Scenes().CurrentIndex(), 0);
}

TEST_F(DesktopKeysE2E, ReturnOnTheMenuStartsPlay) {
    testing_support::LogCapture log;
    platform::Store store = platform::Store::OpenInMemory();
    OpenGame(store);
    ASSERT_TRUE(engine_->Scenes().LoadSceneNow(0));
    Frames(5);
    EXPECT_TRUE(TypeUntil(Key::Return, [&] { return engine_->Scenes().CurrentIndex() == 1; }))
        << "Return did not press PLAY (scene " << engine_->Scenes().CurrentIndex() << ")";
}

TEST_F(DesktopKeysE2E, ArrowsMoveTheFocusRingAndReturnPressesIt) {
    testing_support::LogCapture log;
    platform::Store store = platform::Store::OpenInMemory();
    OpenGame(store);
    ASSERT_TRUE(engine_->Scenes().LoadSceneNow(0));
    Frames(5);
    platform::DesktopControls& desk = engine_->Desktop();
    platform::Rect first, second;
    ASSERT_TRUE(TypeUntil(Key::Down, [&] { return desk.FocusRect(first); })) << "no focus shown";
    ASSERT_TRUE(TypeUntil(Key::Down, [&] { return desk.FocusRect(second) && second.y < first.y; })) << "the focus did not move down";
    Frames(2);
    // The ring is drawn: the picture around the focused button has the ring's yellow.
    const frontend::Image img = Shot("focus_ring.png");
    ASSERT_GT(img.width, 0);
    int ring = 0;
    const int y = img.height - 1 - int(second.y + second.h * 0.5f);
    for (int x = int(second.x) - 12; x < int(second.x) + 4; ++x) {
        uint8_t p[4];
        img.Pixel(x, y, p);
        if (p[0] > 220 && p[1] > 180 && p[2] < 120) ++ring;
    }
    EXPECT_GT(ring, 0) << "no focus ring left of the focused button";
    // MORE GAMES has the focus: Return opens its page.
    const size_t before = engine_->Services().opener.Launched().size();
    Type(Key::Return);
    EXPECT_TRUE(FramesUntil([&] { return engine_->Services().opener.Launched().size() > before; }, 60))
        << "Return did not press the focused button";
    EXPECT_EQ(engine_->Scenes().CurrentIndex(), 0);
}

TEST_F(DesktopKeysE2E, ASettingsChangeSurvivesARestart) {
    testing_support::LogCapture log;
    const fs::path dir = FreshFolder("velmora_settings_e2e");
    const std::string file = (dir / "store.sqlite").string();
    {
        platform::Store store = platform::Store::Open(file);
        OpenGame(store);
        ASSERT_TRUE(engine_->Scenes().LoadSceneNow(0));
        Frames(5);
        platform::GameSettings& settings = engine_->Settings();
        // SETTINGS is an in-world button: clicked where the camera shows it.
        platform::GameObject* button = world_->Find("Buttons/SettingsButton");
        ASSERT_NE(button, nullptr);
        Vec2 at;
        std::string why;
        ASSERT_TRUE(platform::TapPoint(*world_, *button, at, why)) << why;
        window_->PushClick(at);
        ASSERT_TRUE(FramesUntil([&] { return settings.IsOpen(); }, 60)) << "SETTINGS opened nothing";
        // Down to the music row, two steps left: 80 % to 60 %.
        ASSERT_TRUE(TypeUntil(Key::Down, [&] { return settings.Focus() == platform::GameSettings::Row::Music; }));
        ASSERT_TRUE(TypeUntil(Key::Left, [&] { return std::lround(settings.Values().musicVolume * 100) == 70; }));
        ASSERT_TRUE(TypeUntil(Key::Left, [&] { return std::lround(settings.Values().musicVolume * 100) == 60; }));
        Frames(2);
        DocsShot("settings_screen.png");
        EXPECT_NEAR(engine_->Audio().MusicVolume(), 0.6f, 1e-4f) << "the mixer did not get the new volume";
        EXPECT_TRUE(TypeUntil(Key::Escape, [&] { return !settings.IsOpen(); })) << "Escape did not close the screen";
        EXPECT_FALSE(engine_->Services().exitDialog.Visible()) << "the Escape that closed the screen also went to the menu";
        CloseGame();
        store.Close();
    }
    platform::Store store = platform::Store::Open(file);
    EXPECT_EQ(store.GetInt("music"), 60);
    OpenGame(store);
    EXPECT_NEAR(engine_->Settings().Values().musicVolume, 0.6f, 1e-4f);
    EXPECT_NEAR(engine_->Audio().MusicVolume(), 0.6f, 1e-4f);
    CloseGame();
    store.Close();
}

// The interface keeps its proportions however the window is sized: an element's
// rectangle keeps its width-to-height ratio.
TEST_F(DesktopKeysE2E, ResizeMinimiseAndRestoreOnSmallAndLargeDisplays) {
    testing_support::LogCapture log;
    struct Screen {
        int w, h;
    };
    for (Screen s : {Screen{640, 360}, Screen{1280, 720}, Screen{2560, 1440}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        StartDisplay(s.w, s.h);
        platform::Store store = platform::Store::OpenInMemory();
        OpenGame(store, s.w, s.h);
        ASSERT_TRUE(engine_->Scenes().LoadSceneNow("level1"));
        Frames(3);
        auto ratio = [&] {
            platform::GameObject* o = world_->Find("Canvas/PauseButton");
            platform::Rect r;
            if (!o || !o->GetComponent<platform::RectTransform>() || !o->GetComponent<platform::RectTransform>()->ScreenRect(r) ||
                r.h <= 0)
                return -1.0f;
            return r.w / r.h;
        };
        const float expected = ratio();
        ASSERT_GT(expected, 0);
        for (Screen size : {Screen{1, 1}, Screen{64, 36}, Screen{s.w / 2, s.h}, Screen{s.w, s.h / 3}, Screen{s.w, s.h}}) {
            window_->SetSize(size.w, size.h);
            Frames(3);
            if (size.w >= 64 && size.h >= 36) {
                EXPECT_NEAR(ratio(), expected, expected * 0.02f) << size.w << "x" << size.h << ": stretched";
            }
        }
        window_->Minimise();
        Frames(5);
        window_->Restore();
        Frames(5);
        window_->SetFullScreen(true);
        Frames(3);
        window_->SetFullScreen(false);
        Frames(3);
        EXPECT_NEAR(ratio(), expected, expected * 0.02f);
        CloseGame();
        store.Close();
        display_.reset();
    }
}

} // namespace
