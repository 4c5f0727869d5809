/*
 * Stateless helpers that turn pointer, touch, key and controller input into the game's
 * bottom-left, y-up convention, plus an in-place row flip for images.
 */
#include "frontend/screen_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace frontend {

using platform::Vec2;

Vec2 WindowPointToPixel(float x, float y, const SurfaceSize& s) {
    // The half moves to the pixel's centre: x 10 at scale 2 gives 20.5.
    const float px = x * s.ScaleX() + 0.5f;
    const float pyFromTop = y * s.ScaleY() + 0.5f;
    return {px, float(s.drawableHeight) - pyFromTop};
}

Vec2 TouchToPixel(float fx, float fy, const SurfaceSize& s) {
    fx = platform::Clamp01(fx);
    fy = platform::Clamp01(fy);
    return {fx * float(s.drawableWidth), float(s.drawableHeight) * (1.0f - fy)};
}

Vec2 WindowMotionToPixels(float dx, float dy, const SurfaceSize& s) {
    return {dx * s.ScaleX(), -dy * s.ScaleY()};
}

Vec2 StickFromKeys(bool left, bool right, bool down, bool up) {
    Vec2 v{(right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f), (up ? 1.0f : 0.0f) - (down ? 1.0f : 0.0f)};
    if (v.x != 0 && v.y != 0) v = v * (1.0f / std::sqrt(2.0f));
    return v;
}

Vec2 StickFromAxes(int16_t x, int16_t y, float deadZone) {
    // -32768 / 32767 falls just below -1, hence the clamp.
    Vec2 v{std::max(float(x) / 32767.0f, -1.0f), -std::max(float(y) / 32767.0f, -1.0f)};
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    deadZone = platform::Clamp(deadZone, 0.0f, 0.95f);
    if (len <= deadZone) return {};
    // With a dead zone of 0.2, a length of 0.6 becomes 0.4 / 0.8 = 0.5, so movement starts from
    // zero at the zone's edge instead of jumping.
    const float scaled = std::min((len - deadZone) / (1.0f - deadZone), 1.0f);
    return v * (scaled / len);
}

void FlipRows(uint8_t* pixels, int width, int height, int bytesPerPixel) {
    if (!pixels || width <= 0 || height <= 1 || bytesPerPixel <= 0) return;
    const size_t stride = size_t(width) * size_t(bytesPerPixel);
    std::vector<uint8_t> row(stride);
    // The indices meet in the middle, so an odd height leaves its centre row in place.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels + size_t(top) * stride;
        uint8_t* b = pixels + size_t(bottom) * stride;
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

} // namespace frontend
