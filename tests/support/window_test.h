#pragma once
// The set-up every window end-to-end test shares: a private virtual display
// (1280 x 720 unless a test starts another), the real window on it, and the
// game's engine on a fresh world; frames run as the game's loop runs them, and
// clicks and keys go through the display server when the pointer tool is there
// (the window's own event queue otherwise).
//
//   class LevelE2E : public testing_support::WindowTest {
//       void SetUp() override {
//           WindowTest::SetUp();
//           if (IsSkipped() || HasFatalFailure()) return;
//           OpenGame();
//           ASSERT_TRUE(engine_->Scenes().LoadSceneNow("level2"));
//       }
//   };
//   TEST_F(LevelE2E, PauseOpensTheDialog) {
//       Click("Canvas/PauseButton");
//       EXPECT_TRUE(FramesUntil([&] { return Active("Canvas/PausedDialog"); }));
//   }
//
// A test that builds its own world (systems installed by hand) opens only the
// window and drives that world: OpenWindow(); Drive(scene.world).
#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "frontend/image_io.h"
#include "frontend/virtual_display.h"
#include "frontend/window.h"
#include "platform/core/input_state.h"
#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/store/store.h"

namespace testing_support {

struct Rgb {
    int r, g, b;
};

class WindowTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 1280, kHeight = 720;

    /// Skips the test where the display server is not installed; software drawing, no sound
    /// device; starts the 1280 x 720 display.
    void SetUp() override;
    /// Closes the game, the window and the display, and puts the game-wide values back.
    void TearDown() override;

    // ---- set-up ----
    /// A display of another size, in place of the one open (the game and window on it close first).
    void StartDisplay(int width, int height);
    /// The window alone, for a test that drives a world of its own (Drive).
    void OpenWindow(int width = kWidth, int height = kHeight);
    /// A run of the game: a fresh world, the window and the engine on `store` (the fixture's
    /// in-memory store when none is given). What was open closes first.
    void OpenGame(platform::Store* store = nullptr, int width = kWidth, int height = kHeight);
    void OpenGame(platform::Store& store, int width = kWidth, int height = kHeight) { OpenGame(&store, width, height); }
    /// The engine, the window and the world, in that order.
    void CloseGame();
    /// OpenGame, then a story level from load into play the way a player gets there: skip the
    /// briefing's lead-in, press Play, and `framesAfterPlay` frames of play.
    void OpenLevelInPlay(const char* level, int framesAfterPlay = 30);
    /// Frames run this world from now on (OpenGame drives its own).
    void Drive(platform::World& world) { driven_ = &world; }
    platform::World& GameWorld() { return *driven_; }

    // ---- frames ----
    /// One frame of the game's loop; false once the window says the run is over.
    bool Frame();
    /// `n` frames; a failure if the window closes on the way.
    void Frames(int n);
    /// Runs frames until `done` holds, at most `frames` of them; false if it never did.
    template <class F>
    bool FramesUntil(F done, int frames = 240) {
        for (int i = 0; i < frames && !done(); ++i)
            if (!Frame()) return done();
        return done();
    }

    // ---- input ----
    /// True when clicks and keys can go through the display server (the tool is installed and
    /// the window has an id there).
    bool ThroughServer() const;
    /// A left click at a pixel (origin bottom-left); says which way it went ("display server",
    /// "window event queue"). VELMORA_E2E_CLICKS=queue forces the queue.
    std::string ClickAt(platform::Vec2 pixel);
    /// Clicks an object where the player sees it: an interface element at its centre, an
    /// in-world button where the main camera shows it. The way it went is kept in route_.
    void Click(const char* path);
    /// A key pressed and released.
    void Type(platform::Key key);
    /// A key held down or let go (with the pointer moved over the window, which gives it the
    /// keyboard); without the display server, held in every frame's input until let go.
    void Hold(platform::Key key, bool down);

    // ---- looking ----
    /// The picture on screen now. With VELMORA_SCREENSHOT_DIR set, a copy is kept there
    /// under `docsName` (when given).
    frontend::Image Shot(const char* docsName = nullptr);
    /// Keeps the picture on screen in VELMORA_SCREENSHOT_DIR under `docsName`, when it is set.
    void DocsShot(const char* docsName);
    static Rgb PixelOf(const frontend::Image& img, platform::Vec2 bottomLeft);
    /// Where a point of the world is drawn (pixels, origin bottom-left), through the main camera.
    platform::Vec2 OnScreen(platform::Vec3 point);
    /// The object at a path from a top-level object, active or not.
    platform::GameObject* Lookup(const std::string& path);
    /// Whether the object is there and active in the hierarchy (false, and a failure, if missing).
    bool Active(const std::string& path);
    /// An empty folder of this process's own under the temporary folder.
    static std::filesystem::path FreshFolder(const char* name);

    std::unique_ptr<frontend::VirtualDisplay> display_;
    std::unique_ptr<frontend::Window> window_;
    std::unique_ptr<platform::World> world_;
    std::unique_ptr<platform::Engine> engine_;
    platform::Store store_ = platform::Store::OpenInMemory();
    std::string route_; // how the last Click went

private:
    platform::World* driven_ = nullptr;
    std::bitset<static_cast<size_t>(platform::Key::Count)> held_; // keys the queue fallback holds
};

} // namespace testing_support
