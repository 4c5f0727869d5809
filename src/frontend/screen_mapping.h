#pragma once
// Conversions between the window system's coordinates and the game's: the
// window reports the pointer in window points with the origin at the top-left,
// the game wants drawable pixels with the origin at the bottom-left (on a
// high-density screen one point is several pixels).
#include <cstdint>

#include "platform/core/math.h"

namespace frontend {

struct SurfaceSize {
    int windowWidth = 1, windowHeight = 1;     // points
    int drawableWidth = 1, drawableHeight = 1; // pixels
    float ScaleX() const { return windowWidth > 0 ? float(drawableWidth) / float(windowWidth) : 1.0f; }
    float ScaleY() const { return windowHeight > 0 ? float(drawableHeight) / float(windowHeight) : 1.0f; }
};

/// Pixel position (origin bottom-left, the centre of the pixel under the point)
/// of a window point (origin top-left).
platform::Vec2 WindowPointToPixel(float x, float y, const SurfaceSize& s);
/// Pixel position of a touch given as fractions 0..1 of the window (origin top-left).
platform::Vec2 TouchToPixel(float fx, float fy, const SurfaceSize& s);
/// Pointer motion in pixels with +y up, from window-point motion with +y down.
platform::Vec2 WindowMotionToPixels(float dx, float dy, const SurfaceSize& s);

/// Movement stick from the four movement keys: each axis -1..1, diagonals
/// normalised so that moving diagonally is not faster.
platform::Vec2 StickFromKeys(bool left, bool right, bool down, bool up);
/// Stick from a game controller's raw axes (-32768..32767, +y down), with a
/// radial dead zone (fraction 0..1) and the rest rescaled to reach 1 at the edge.
platform::Vec2 StickFromAxes(int16_t x, int16_t y, float deadZone = 0.2f);

/// Reverses the row order of a tightly packed image in place (GL reads rows
/// bottom-up, image files store them top-down).
void FlipRows(uint8_t* pixels, int width, int height, int bytesPerPixel);

} // namespace frontend
