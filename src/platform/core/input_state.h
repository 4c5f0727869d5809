#pragma once
// What the player is doing this frame: pointer, keys, axes, cursor, platform.
//
// Whatever drives the frame (the window, a scenario, a bot) feeds it between
// frames; components only read it. Edges ("down this frame", "up this frame")
// last exactly one frame: BeginFrame() clears them.
#include <bitset>
#include <cstdint>
#include <string_view>

#include "platform/core/math.h"

namespace platform {

enum class Key : uint8_t {
    None,
    Escape, // also the device's back key
    Return,
    Space,
    F,
    W, A, S, D,
    Up, Down, Left, Right,
    Q, E, R, C, P, Tab, Backquote,
    LeftShift, LeftControl,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Pause, // a game controller's Start button
    V,     // also a game controller's Y button: into and out of a vehicle
    RightTrigger, LeftTrigger, // a game controller's triggers, pulled past half way
    Count
};

enum class PlatformKind : uint8_t { Desktop, Android };

/// Key named as the scenes and scenarios write it ("escape", "return", "f", "w", ...); Key::None if unknown.
Key KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

/// Everything a driver feeds in one frame, as the frame sees it: what a recording keeps per
/// frame and a replay or a bot puts back (the cursor and look sensitivity belong to the game).
struct InputFeed {
    Vec2 pointer{};
    bool pointerDown = false, pointerHeld = false, pointerUp = false;
    std::bitset<static_cast<size_t>(Key::Count)> down, held, up;
    Vec2 mouseDelta{};
    float scroll = 0;
    Vec2 stick{};
    Vec2 screen{1280, 720};
    bool operator==(const InputFeed&) const = default;
};

class InputState {
public:
    // ---- read by components ----
    Vec2 PointerPosition() const { return pointer_; }       ///< pixels, origin bottom-left
    bool PointerDown() const { return pointerDown_; }       ///< primary button went down this frame
    bool PointerHeld() const { return pointerHeld_; }       ///< primary button is down
    bool PointerUp() const { return pointerUp_; }           ///< primary button went up this frame
    bool GetKeyDown(Key k) const { return down_[Index(k)]; }
    bool GetKey(Key k) const { return held_[Index(k)]; }
    bool GetKeyUp(Key k) const { return up_[Index(k)]; }
    /// "Mouse X", "Mouse Y" (pointer motion this frame, in the axis' units), "Mouse ScrollWheel",
    /// "Horizontal", "Vertical" (movement keys or on-screen stick, -1..1); 0 for any other name.
    float GetAxis(std::string_view name) const;
    bool CursorLocked() const { return cursorLocked_; }
    bool CursorVisible() const { return cursorVisible_; }
    void SetCursorLocked(bool v) { cursorLocked_ = v; }
    void SetCursorVisible(bool v) { cursorVisible_ = v; }
    PlatformKind Platform() const { return platform_; }
    Vec2 ScreenSize() const { return screen_; }
    /// Stick of the on-screen touch controls, each axis -1..1.
    Vec2 Stick() const { return stick_; }

    // ---- written by the driver ----
    /// Clears this frame's edges and motion; call before feeding the next frame's events.
    void BeginFrame();
    void SetPointerPosition(Vec2 p) { pointer_ = p; }
    void PressPointer();
    void ReleasePointer();
    void PressKey(Key k);
    void ReleaseKey(Key k);
    /// Takes this frame's press of `k` out (a layer that used it); the key stays held.
    void ConsumeKeyDown(Key k) { down_[Index(k)] = false; }
    void AddMouseMotion(Vec2 delta) { mouseDelta_ = mouseDelta_ + delta; }
    void AddScroll(float s) { scroll_ += s; }
    void SetStick(Vec2 s) { stick_ = s; }
    void SetPlatform(PlatformKind p) { platform_ = p; }
    void SetScreenSize(Vec2 s) { screen_ = s; }
    /// The player's look sensitivity: a factor on "Mouse X" and "Mouse Y" (1 unchanged).
    void SetLookSensitivity(float s) { look_ = s; }
    float LookSensitivity() const { return look_; }
    /// Everything released and cleared (a scene change or a lost window focus).
    void Reset();
    /// This frame's feed, taken after the driver wrote it and before the frame runs.
    InputFeed Feed() const;
    /// Puts a feed back exactly, edges included (a replay).
    void ApplyFeed(const InputFeed& feed);

private:
    static size_t Index(Key k) { return static_cast<size_t>(k); }
    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);

    Vec2 pointer_{};
    bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false;
    std::bitset<kKeys> down_, held_, up_;
    Vec2 mouseDelta_{};
    float scroll_ = 0;
    Vec2 stick_{};
    bool cursorLocked_ = false, cursorVisible_ = true;
    PlatformKind platform_ = PlatformKind::Desktop;
    Vec2 screen_{1280, 720};
    float look_ = 1;
};

} // namespace platform
