#pragma once
// A perspective camera: what the front end draws the scene through, and what
// game code casts pointer rays from.
//
// Conventions (the world's: +X right, +Y up, +Z forward, left-handed):
//  - Screen points are pixels with the origin at the bottom-left of the whole
//    screen (world.Input().ScreenSize()), the same frame as the pointer.
//  - The viewport is the part of the screen this camera draws into, as
//    fractions 0..1 of the screen (viewportPosition = bottom-left corner).
//  - fieldOfView is the vertical angle in degrees; the aspect ratio is the
//    viewport's width over its height in pixels.
//  - View space: x right, y up, z forward (distance in front of the camera).
//  - ProjectionMatrix() maps view space to clip space with w = view z and
//    depth -1 at the near plane, +1 at the far plane (OpenGL's default depth
//    range; no handedness flip is needed on the front end).
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/geometry.h"
#include "platform/render/render_system.h"

namespace platform {

template <class T> class TypeBuilder;

class Camera : public Component {
public:
    // ---- designer fields ----
    float fieldOfView = 60.0f;    // vertical, degrees (clamped to 1..179 when used)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Vec2 viewportPosition{0, 0};  // bottom-left of the viewport, fractions of the screen
    Vec2 viewportSize{1, 1};      // width and height, fractions of the screen
    float depth = 0;              // draw order: lower first, higher on top
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    bool clearDepthOnly = false;  // keep what lower cameras drew, clear only depth
    int32_t cullingMask = -1;     // layers this camera sees, one bit per layer (all by default)

    RenderListSlot renderSlot; // place in the render system's list (not a designer field)

    static void Describe(TypeBuilder<Camera>& t);

    /// The first (in creation order) enabled camera on an active object tagged
    /// "MainCamera"; nullptr when there is none.
    static Camera* Main(World& world);

    // ---- screen mapping ----
    /// Pixel position (origin bottom-left) of a world point; z is its distance
    /// in front of the camera along the view direction (negative behind it).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// Ray from the near plane through a pixel (origin bottom-left), unit direction.
    Ray ScreenPointToRay(Vec2 pixel) const;
    /// Viewport point (0..1 across this camera's viewport, z = distance along view).
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Ray ViewportPointToRay(Vec2 viewport) const;
    /// The world point at a pixel (origin bottom-left) and `z` units in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 pixel) const;

    /// Viewport in pixels: x, y (bottom-left), width, height.
    void PixelRect(float& x, float& y, float& w, float& h) const;
    float Aspect() const;

    // ---- for the front end ----
    /// World to view space (rotation and position only; the object's scale is ignored).
    Mat4 ViewMatrix() const;
    /// View to clip space (see the conventions above).
    Mat4 ProjectionMatrix() const;
    /// The view volume in world space, for culling.
    Frustum WorldFrustum() const;
    /// True when any part of the world box lies in the view volume.
    bool IsVisible(const Bounds& worldBounds) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    float ClampedFov() const;
    void NearFar(float& n, float& f) const;
};

} // namespace platform
