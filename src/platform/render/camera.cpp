/*
 * Converts between world, viewport and pixel space for a perspective camera, and supplies its
 * matrices and culling frustum. The conversions share ClampedFov, NearFar and PixelRect, which
 * turn raw designer fields into usable numbers, so picking, drawing and culling agree. Enabling a
 * camera adds it to the render system's list, which Main searches for the tagged camera.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/det_math.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"

namespace platform {

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("viewportPosition", &Camera::viewportPosition)
        .Field("viewportSize", &Camera::viewportSize)
        .Field("depth", &Camera::depth)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearDepthOnly", &Camera::clearDepthOnly)
        .Field("cullingMask", &Camera::cullingMask);
}
VELMORA_REGISTER_COMPONENT(Camera)

namespace {
constexpr float kEps = 1e-6f;
const char kMainCameraTag[] = "MainCamera";

// Accepts null because GetComponent may find no camera on a tagged object.
bool Candidate(const Camera* c) {
    return c && c->IsActiveAndEnabled() && !c->Object().DestroyPending() && c->Object().CompareTag(kMainCameraTag);
}
} // namespace

// The lowest object serial wins, so the choice does not depend on list order. With a render system
// present, a null result is final and the tag search is not tried.
Camera* Camera::Main(World& world) {
    Camera* best = nullptr;
    if (RenderSystem* rs = RenderSystem::Of(world)) {
        for (Camera* c : rs->Cameras())
            if (Candidate(c) && (!best || c->Object().Serial() < best->Object().Serial())) best = c;
        return best;
    }
    // No render system installed (a bare test world): look through the tagged objects.
    static thread_local std::vector<GameObject*> tagged;
    world.FindAllWithTag(kMainCameraTag, tagged);
    for (GameObject* o : tagged) {
        Camera* c = o->GetComponent<Camera>();
        if (Candidate(c)) return c;
    }
    return nullptr;
}

void Camera::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Of(GetWorld())) rs->Add(*this);
}

void Camera::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Of(GetWorld())) rs->Remove(*this);
}

// Half the angle stays between 0.5 and 89.5 degrees, so its tangent is positive and finite for the
// divisions that use it.
float Camera::ClampedFov() const {
    return std::isfinite(fieldOfView) ? Clamp(fieldOfView, 1.0f, 179.0f) : 60.0f;
}

// Settles near first, since far is checked against it. The gap matters because ProjectionMatrix
// divides by f - n.
void Camera::NearFar(float& n, float& f) const {
    n = std::isfinite(nearClipPlane) && nearClipPlane > 1e-4f ? nearClipPlane : 1e-4f;
    f = std::isfinite(farClipPlane) && farClipPlane > n + 1e-3f ? farClipPlane : n + 1e-3f;
}

void Camera::PixelRect(float& x, float& y, float& w, float& h) const {
    const Vec2 screen = GetWorld().Input().ScreenSize();
    const float x0 = Clamp01(viewportPosition.x), y0 = Clamp01(viewportPosition.y);
    // Clamps the edges, not the size, so a part off screen is cut away: position -0.25 with size
    // 0.5 leaves a width of 0.25.
    const float x1 = Clamp01(viewportPosition.x + viewportSize.x), y1 = Clamp01(viewportPosition.y + viewportSize.y);
    x = x0 * screen.x;
    y = y0 * screen.y;
    w = std::max(x1 - x0, 0.0f) * screen.x;
    h = std::max(y1 - y0, 0.0f) * screen.y;
}

float Camera::Aspect() const {
    float x, y, w, h;
    PixelRect(x, y, w, h);
    // An empty rectangle counts as square, which keeps callers from dividing by zero.
    return h > kEps && w > kEps ? w / h : 1.0f;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Transform& t = GetTransform();
    const Vec3 v = Inverse(t.Rotation()) * (world - t.Position());
    const float tanHalf = detmath::Tan(ClampedFov() * 0.5f * kDeg2Rad);
    // A point in the camera's plane has no projection; keep it finite and far off.
    const float z = std::fabs(v.z) > kEps ? v.z : (v.z < 0 ? -kEps : kEps);
    const float ndcX = v.x / (z * tanHalf * Aspect());
    const float ndcY = v.y / (z * tanHalf);
    // The third component is the unmodified depth along the view direction. It is negative behind
    // the camera, where x and y come out mirrored, so callers must check it before using them.
    return {(ndcX + 1) * 0.5f, (ndcY + 1) * 0.5f, v.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    float x, y, w, h;
    PixelRect(x, y, w, h);
    const Vec3 vp = WorldToViewportPoint(world);
    return {x + vp.x * w, y + vp.y * h, vp.z};
}

Ray Camera::ViewportPointToRay(Vec2 viewport) const {
    float n, f;
    NearFar(n, f);
    const Transform& t = GetTransform();
    const float tanHalf = detmath::Tan(ClampedFov() * 0.5f * kDeg2Rad);
    const Vec3 local{(viewport.x * 2 - 1) * tanHalf * Aspect(), (viewport.y * 2 - 1) * tanHalf, 1.0f};
    const Quat r = t.Rotation();
    // The local direction has z = 1, so scaling it by n puts the origin on the near plane, even
    // for rays towards the corners.
    return {t.Position() + r * (local * n), Normalize(r * local)};
}

Ray Camera::ScreenPointToRay(Vec2 pixel) const {
    float x, y, w, h;
    PixelRect(x, y, w, h);
    // A rectangle without width or height falls back to the viewport centre.
    const Vec2 vp{w > kEps ? (pixel.x - x) / w : 0.5f, h > kEps ? (pixel.y - y) / h : 0.5f};
    return ViewportPointToRay(vp);
}

// Reverses WorldToScreenPoint: pixel.z is depth along the forward axis, not distance along the
// ray, hence the direction is not normalized.
Vec3 Camera::ScreenToWorldPoint(Vec3 pixel) const {
    float x, y, w, h;
    PixelRect(x, y, w, h);
    const Vec2 vp{w > kEps ? (pixel.x - x) / w : 0.5f, h > kEps ? (pixel.y - y) / h : 0.5f};
    const Transform& t = GetTransform();
    const float tanHalf = detmath::Tan(ClampedFov() * 0.5f * kDeg2Rad);
    const Vec3 local{(vp.x * 2 - 1) * tanHalf * Aspect(), (vp.y * 2 - 1) * tanHalf, 1.0f};
    return t.Position() + t.Rotation() * (local * pixel.z);
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Unit scale keeps the object's own scale out of the view, matching WorldToViewportPoint.
    return InverseAffine(Mat4::TRS(t.Position(), t.Rotation(), Vec3::One()));
}

Mat4 Camera::ProjectionMatrix() const {
    float n, f;
    NearFar(n, f);
    const float cot = 1.0f / detmath::Tan(ClampedFov() * 0.5f * kDeg2Rad);
    Mat4 p;
    p.m[0][0] = cot / Aspect();
    p.m[1][1] = cot;
    // Depth maps to -1..1 after the divide by w, which is view z: at z = n the row gives -n, hence
    // -1, and at z = f it gives f, hence 1. The first index is the column.
    p.m[2][2] = (f + n) / (f - n);
    p.m[3][2] = -2.0f * f * n / (f - n);
    p.m[2][3] = 1.0f;
    p.m[3][3] = 0.0f;
    return p;
}

Frustum Camera::WorldFrustum() const {
    float n, f;
    NearFar(n, f);
    const Transform& t = GetTransform();
    const Vec3 pos = t.Position();
    const Quat r = t.Rotation();
    const float ty = detmath::Tan(ClampedFov() * 0.5f * kDeg2Rad);
    const float tx = ty * Aspect();
    const Vec3 fwd = r * Vec3::Forward();
    Frustum fr;
    // Side planes pass through the camera position with normals pointing inwards, so a point is
    // inside when Dot(normal, point) + d is not negative. With tx = 1, local point (-2, 0, 1)
    // gives -2 + 1 = -1 against the left plane and is outside.
    auto side = [&](Vec3 localNormal) {
        const Vec3 nn = Normalize(r * localNormal);
        return Frustum::Plane{nn, -Dot(nn, pos)};
    };
    fr.planes[0] = {fwd, -(Dot(fwd, pos) + n)};
    fr.planes[1] = {-fwd, Dot(fwd, pos) + f};
    fr.planes[2] = side({1, 0, tx});
    fr.planes[3] = side({-1, 0, tx});
    fr.planes[4] = side({0, 1, ty});
    fr.planes[5] = side({0, -1, ty});
    return fr;
}

bool Camera::IsVisible(const Bounds& worldBounds) const {
    return WorldFrustum().Intersects(worldBounds);
}

} // namespace platform
