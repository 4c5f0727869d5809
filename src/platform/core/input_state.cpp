/*
 * Turns press and release events into held state and one-frame edges, and answers axis queries
 * from them. The driver calls BeginFrame, feeds its events, and components then read the result.
 * Feed and ApplyFeed copy that whole state out and back in, so a replay bypasses the event
 * methods.
 */
#include "platform/core/input_state.h"

#include <array>

namespace platform {
namespace {

// Ordered exactly as Key, since both lookups convert between position and enum value: "escape" at
// 1 is Key::Escape. A new key needs its name at the same place.
constexpr std::array<std::string_view, static_cast<size_t>(Key::Count)> kNames = {
    "none", "escape", "return", "space", "f", "w", "a", "s", "d", "up", "down", "left", "right",
    "q", "e", "r", "c", "p", "tab", "backquote", "left shift", "left ctrl",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "pause", "v", "right trigger", "left trigger"};

} // namespace

Key KeyFromName(std::string_view name) {
    // Starts past "none", which reaches the final return and gives Key::None anyway. Matching is
    // exact, including case.
    for (size_t i = 1; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Key>(i);
    if (name == "back" || name == "esc") return Key::Escape;
    if (name == "enter") return Key::Return;
    return Key::None;
}

std::string_view KeyName(Key key) {
    size_t i = static_cast<size_t>(key);
    return i < kNames.size() ? kNames[i] : "none";
}

float InputState::GetAxis(std::string_view name) const {
    // With sensitivity 1, a motion of 20 reads as 2.0.
    if (name == "Mouse X") return mouseDelta_.x * 0.1f * look_;
    if (name == "Mouse Y") return mouseDelta_.y * 0.1f * look_;
    if (name == "Mouse ScrollWheel") return scroll_ * 0.1f;
    if (name == "Horizontal") {
        // Opposite keys cancel, 1 - 1 = 0, and the stick then decides, just as with no key held.
        float keys = (GetKey(Key::D) || GetKey(Key::Right) ? 1.0f : 0.0f) -
                     (GetKey(Key::A) || GetKey(Key::Left) ? 1.0f : 0.0f);
        return keys != 0 ? keys : stick_.x;
    }
    if (name == "Vertical") {
        float keys = (GetKey(Key::W) || GetKey(Key::Up) ? 1.0f : 0.0f) -
                     (GetKey(Key::S) || GetKey(Key::Down) ? 1.0f : 0.0f);
        return keys != 0 ? keys : stick_.y;
    }
    return 0.0f;
}

void InputState::BeginFrame() {
    // Held buttons, held keys and the stick carry over until the driver changes them.
    pointerDown_ = pointerUp_ = false;
    down_.reset();
    up_.reset();
    mouseDelta_ = {};
    scroll_ = 0;
}

void InputState::PressPointer() {
    // A repeated press while held makes no second edge. Press and release within one frame leave
    // both edges set and held false.
    if (!pointerHeld_) pointerDown_ = true;
    pointerHeld_ = true;
}

void InputState::ReleasePointer() {
    if (pointerHeld_) pointerUp_ = true;
    pointerHeld_ = false;
}

void InputState::PressKey(Key k) {
    if (k == Key::None) return;
    if (!held_[Index(k)]) down_[Index(k)] = true;
    held_[Index(k)] = true;
}

void InputState::ReleaseKey(Key k) {
    if (k == Key::None) return;
    if (held_[Index(k)]) up_[Index(k)] = true;
    held_[Index(k)] = false;
}

InputFeed InputState::Feed() const {
    InputFeed f;
    f.pointer = pointer_;
    f.pointerDown = pointerDown_;
    f.pointerHeld = pointerHeld_;
    f.pointerUp = pointerUp_;
    f.down = down_;
    f.held = held_;
    f.up = up_;
    f.mouseDelta = mouseDelta_;
    f.scroll = scroll_;
    f.stick = stick_;
    f.screen = screen_;
    return f;
}

void InputState::ApplyFeed(const InputFeed& f) {
    pointer_ = f.pointer;
    pointerDown_ = f.pointerDown;
    pointerHeld_ = f.pointerHeld;
    pointerUp_ = f.pointerUp;
    down_ = f.down;
    held_ = f.held;
    up_ = f.up;
    mouseDelta_ = f.mouseDelta;
    scroll_ = f.scroll;
    stick_ = f.stick;
    screen_ = f.screen;
}

void InputState::Reset() {
    BeginFrame();
    // Held state is dropped directly, without ReleaseKey or ReleasePointer, so no up edge is
    // reported.
    pointerHeld_ = false;
    held_.reset();
    stick_ = {};
}

} // namespace platform
