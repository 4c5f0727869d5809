#pragma once
// A private X display for windowed tests, benchmarks and screenshots on a
// machine without a screen: starts the virtual frame-buffer server on a free
// display number, points DISPLAY at it, and stops it again.
#include <memory>
#include <string>

namespace frontend {

class VirtualDisplay {
public:
    /// True when the server program can be found on PATH.
    static bool Available();
    /// Starts a server with one screen of `width` x `height` x 24 bits and waits until it
    /// accepts clients; sets DISPLAY. nullptr, with the reason in `error`, on failure.
    static std::unique_ptr<VirtualDisplay> Start(int width, int height, std::string* error);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    /// ":N".
    const std::string& Name() const { return name_; }

private:
    VirtualDisplay() = default;
    int pid_ = -1;
    std::string name_;
    std::string previousDisplay_;
    bool hadDisplay_ = false;
};

} // namespace frontend
