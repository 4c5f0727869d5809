/*
 * Finds an X server program on PATH, runs it as a child process and makes it this process's
 * display until the returned object is destroyed. Start hands the server one end of a pipe, blocks
 * until a display number comes back, and only then changes DISPLAY; the destructor stops the child
 * and puts the variable back. The environment is shared by the whole process, so windows belong
 * between those two points.
 */
#include "frontend/virtual_display.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace frontend {
namespace {

const char kServer[] = "Xvfb";

std::string FindOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The bound is inclusive so that the last entry is tried too: for "/usr/bin:/bin", 13
    // characters long, start goes 0, 9, 14 and the loop ends.
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string candidate = all.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

} // namespace

bool VirtualDisplay::Available() { return !FindOnPath(kServer).empty(); }

std::unique_ptr<VirtualDisplay> VirtualDisplay::Start(int width, int height, std::string* error) {
    const std::string server = FindOnPath(kServer);
    if (server.empty()) {
        if (error) *error = std::string(kServer) + " is not installed";
        return nullptr;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        if (error) *error = std::string("pipe: ") + std::strerror(errno);
        return nullptr;
    }
    // The server writes its display number to this descriptor once it accepts clients, so
    // reading it is the wait; it picks a free number itself.
    const std::string fdText = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {server, "-displayfd", fdText, "-screen", "0", screen, "-nolisten", "tcp",
                                     "-noreset", "+extension", "GLX"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Of the pipe, the child keeps only the write end, whose number it gets in its arguments.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, server.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, the read below meets end of file if the server dies; left
    // open, it would block forever.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        if (error) *error = std::string("cannot start ") + kServer + ": " + std::strerror(rc);
        return nullptr;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        if (error) *error = std::string(kServer) + " exited before it was ready";
        return nullptr;
    }
    auto d = std::unique_ptr<VirtualDisplay>(new VirtualDisplay());
    d->pid_ = pid;
    d->name_ = ":" + number;
    // The flag tells a DISPLAY that was set but empty from one that was not set at all.
    if (const char* old = std::getenv("DISPLAY")) {
        d->hadDisplay_ = true;
        d->previousDisplay_ = old;
    }
    setenv("DISPLAY", d->name_.c_str(), 1);
    return d;
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Waiting reaps the child, so no zombie process is left behind.
        waitpid(pid_, nullptr, 0);
    }
    if (hadDisplay_)
        setenv("DISPLAY", previousDisplay_.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

} // namespace frontend
