// A run of the game in its window on a private virtual display, played by real input through
// the display server (a click on the briefing's skip and play, W held, a punch), recorded, and
// then replayed headless by another process: same frames, every state hash matching, the same
// final state.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/testing/run_recording.h"
#include "support/game_process.h"
#include "support/window_test.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameProcess;

bool Xdo(const std::string& what) {
    const std::string cmd = "xdotool search --name '^Velmora$' " + what + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The game runs in its own process on the fixture's display.
using ReplayE2E = testing_support::WindowTest;

TEST_F(ReplayE2E, AWindowRunPlayedThroughTheDisplayServerReplaysHeadlessToTheSameState) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    std::string error;
    const fs::path dir = FreshFolder("velmora_replay_e2e");
    const std::string recording = (dir / "window.rec").string();

    GameProcess game(VELMORA_EXE, {"--scene", "level2", "--store", (dir / "store.sqlite").string(), "--record", recording,
                      "--quiet-frame-log"});
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForLine("audio:")) << "the game's window never came up:\n" << game.Text();
    Pause(800);
    // Skip (bottom right), then Play in the middle of the briefing, W held for a second, a punch.
    ASSERT_TRUE(Xdo("mousemove --window %1 1180 680 click 1"));
    Pause(1500);
    ASSERT_TRUE(Xdo("mousemove --window %1 640 450 click 1"));
    Pause(500);
    ASSERT_TRUE(Xdo("windowfocus --sync %1 keydown w"));
    Pause(1000);
    ASSERT_TRUE(Xdo("keyup w key space"));
    Pause(500);
    kill(game.Pid(), SIGINT);
    const int status = game.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << game.Text();
    ASSERT_EQ(WEXITSTATUS(status), 128 + SIGINT) << "a run a signal ended says so, recording written:\n" << game.Text();

    platform::Recording r;
    ASSERT_TRUE(platform::ReadRecording(recording, r, &error)) << error;
    ASSERT_FALSE(r.checks.empty());
    bool held = false, pressed = false;
    for (const platform::RecordedFrame& f : r.frames) {
        held = held || f.feed.held[static_cast<size_t>(platform::Key::W)];
        pressed = pressed || f.feed.pointerDown;
    }
    EXPECT_TRUE(held) << "the recording holds no frame with W held";
    EXPECT_TRUE(pressed) << "the recording holds no click";

    char hash[32];
    std::snprintf(hash, sizeof hash, "hash=%016llx", static_cast<unsigned long long>(r.checks.back().hash));
    GameProcess replay(VELMORA_EXE, {"replay", recording, "--quiet-frame-log"});
    ASSERT_TRUE(replay.Started());
    const bool matched = replay.WaitForLine("replay=match frames=" + std::to_string(r.frames.size()) + " ");
    const int replayStatus = replay.Wait();
    EXPECT_TRUE(matched) << replay.Text();
    EXPECT_TRUE(WIFEXITED(replayStatus) && WEXITSTATUS(replayStatus) == 0) << replay.Text();
    EXPECT_NE(replay.Text().find(hash), std::string::npos) << "the replay ended elsewhere than the run:\n"
                                                           << replay.Text();
    fs::remove_all(dir);
}

} // namespace
