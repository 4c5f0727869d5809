// A run of the game in its window on a private virtual display, played by real input through
// the display server (a click on the briefing's skip and play, W held, a punch), recorded, and
// then replayed headless by another process: same frames, every state hash matching, the same
// final state.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frontend/virtual_display.h"
#include "platform/testing/run_recording.h"

namespace {

namespace fs = std::filesystem;

// The velmora executable with its stdout and stderr on one pipe.
class GameProcess {
public:
    explicit GameProcess(const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> all = {VELMORA_EXE};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, VELMORA_EXE, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fdopen(fds[0], "r");
    }
    ~GameProcess() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            Wait();
        }
        if (out_) std::fclose(out_);
    }
    bool Started() const { return pid_ > 0 && out_; }
    pid_t Pid() const { return pid_; }
    bool WaitForLine(const std::string& needle) {
        char line[4096];
        while (out_ && std::fgets(line, sizeof line, out_)) {
            text_ += line;
            if (std::string(line).find(needle) != std::string::npos) return true;
        }
        return false;
    }
    int Wait() {
        char line[4096];
        while (out_ && std::fgets(line, sizeof line, out_)) text_ += line;
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return status;
    }
    const std::string& Text() const { return text_; }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    bool reaped_ = false;
    std::string text_;
};

bool Xdo(const std::string& what) {
    const std::string cmd = "xdotool search --name '^Velmora$' " + what + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(ReplayE2E, AWindowRunPlayedThroughTheDisplayServerReplaysHeadlessToTheSameState) {
    if (!frontend::VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: no display to open a window on";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto display = frontend::VirtualDisplay::Start(1280, 720, &error);
    ASSERT_TRUE(display) << error;
    const fs::path dir = fs::temp_directory_path() / ("velmora_replay_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string recording = (dir / "window.rec").string();

    GameProcess game({"--scene", "level2", "--store", (dir / "store.sqlite").string(), "--record", recording,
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
    GameProcess replay({"replay", recording, "--quiet-frame-log"});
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
