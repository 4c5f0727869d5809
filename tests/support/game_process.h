#pragma once
// The velmora executable run by a test, its stdout and stderr on one pipe, the
// output kept for failure messages.
//
//   GameProcess game(VELMORA_EXE, {"--scene", "level2", "--quiet-frame-log"});
//   ASSERT_TRUE(game.WaitForLine("audio:")) << game.Text();
//   kill(game.Pid(), SIGINT);
//   const int status = game.Wait();
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

class GameProcess {
public:
    GameProcess(const char* exe, const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> all = {exe};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, exe, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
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
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool Started() const { return pid_ > 0 && out_; }
    pid_t Pid() const { return pid_; }

    /// Reads the output until a line containing `needle`; false at the end of the output.
    bool WaitForLine(const std::string& needle) {
        char line[4096];
        while (out_ && std::fgets(line, sizeof line, out_)) {
            text_ += line;
            if (std::string(line).find(needle) != std::string::npos) return true;
        }
        return false;
    }
    /// Reads the rest of the output (so the game never blocks writing it), then reaps it.
    int Wait() {
        char line[4096];
        while (out_ && std::fgets(line, sizeof line, out_)) text_ += line;
        int status = 0;
        if (pid_ > 0) waitpid(pid_, &status, 0);
        reaped_ = true;
        return status;
    }
    /// Everything read so far.
    const std::string& Text() const { return text_; }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    bool reaped_ = false;
    std::string text_;
};

} // namespace testing_support
