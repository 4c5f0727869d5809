#pragma once
// Screen rectangles of interface elements.
//
// Pixels, origin at the bottom-left of the screen, the same frame as the
// pointer (world.Input().PointerPosition()). See rect_transform.h for how an
// element's rectangle follows from its layout.
namespace platform {

class GameObject;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool Contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    constexpr float XMax() const { return x + w; }
    constexpr float YMax() const { return y + h; }
    constexpr bool operator==(const Rect&) const = default;
};

/// The screen rectangle of an interface element: an object with a RectTransform
/// under a Canvas (or carrying the Canvas itself, which covers the screen).
/// False, `out` untouched, for an object that is neither.
bool UiScreenRect(const GameObject& element, Rect& out);

} // namespace platform
