/*
 * Draws a world's collected gizmos as circles in ImGui's background list, so Draw must run inside
 * an ImGui frame. A gizmo is first tested by its centre in the camera's pixels, then its points go
 * through ToPoints, which projects them and flips them into ImGui's coordinates. Nothing is kept
 * from one Draw to the next but the reused list and the count.
 */
#include "frontend/marker_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"

namespace frontend {

using platform::Vec3;

namespace {

constexpr int kCircleSegments = 32;

// Adding 0.5 before the cut to int rounds to the nearest step: 0.5 gives 128. Channels must lie in
// 0 to 1, as IM_COL32 shifts without masking.
ImU32 ToImColor(platform::Color c) {
    return IM_COL32(int(c.r * 255.0f + 0.5f), int(c.g * 255.0f + 0.5f), int(c.b * 255.0f + 0.5f), int(c.a * 255.0f + 0.5f));
}

platform::Camera* ViewCamera(platform::World& world) {
    if (platform::Camera* main = platform::Camera::Main(world)) return main;
    if (const platform::RenderSystem* rs = platform::RenderSystem::Of(world))
        for (platform::Camera* c : rs->Cameras())
            if (c && c->IsActiveAndEnabled()) return c;
    return nullptr;
}

// A world point on screen, in ImGui's points (origin top-left); false behind the camera.
bool ToPoints(const platform::Camera& cam, Vec3 world, const SurfaceSize& s, ImVec2& out) {
    const Vec3 p = cam.WorldToScreenPoint(world);
    // Nearer than the near plane the projection has no usable position, so `out` stays untouched.
    if (p.z <= cam.nearClipPlane) return false;
    // With a drawable 1080 high and a scale of 2, y = 1000 from the bottom becomes (1080 - 1000) /
    // 2 = 40 points from the top.
    out = ImVec2(p.x / s.ScaleX(), (float(s.drawableHeight) - p.y) / s.ScaleY());
    return true;
}

// One circle of a wire sphere: the points centre + radius (cos a * u + sin a * v).
void Circle(ImDrawList& dl, const platform::Camera& cam, const SurfaceSize& s, Vec3 centre, float radius, Vec3 u,
            Vec3 v, ImU32 colour) {
    ImVec2 prev;
    bool havePrev = false;
    // The 33rd point repeats the first angle and closes the ring with the 32nd line.
    for (int i = 0; i <= kCircleSegments; ++i) {
        const float a = 2.0f * platform::kPi * float(i) / float(kCircleSegments);
        ImVec2 at;
        const bool seen = ToPoints(cam, centre + (u * std::cos(a) + v * std::sin(a)) * radius, s, at);
        // A line needs both ends in front of the camera; otherwise the ring has a gap there.
        if (seen && havePrev) dl.AddLine(prev, at, colour, 1.5f);
        prev = at;
        havePrev = seen;
    }
}

} // namespace

void MarkerPainter::Draw(platform::World& world, const SurfaceSize& surface) {
    // Reset ahead of the early returns, so an empty list or a missing camera reports 0.
    drawn_ = 0;
    list_.Collect(world);
    if (list_.Shapes().empty()) return;
    const platform::Camera* cam = ViewCamera(world);
    if (!cam) return;
    float vx = 0, vy = 0, vw = 0, vh = 0;
    cam->PixelRect(vx, vy, vw, vh);
    const Vec3 right = cam->GetTransform().Right();
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    for (const platform::Gizmo& g : list_.Shapes()) {
        const Vec3 p = cam->WorldToScreenPoint(g.center);
        if (p.z <= cam->nearClipPlane || p.x < vx || p.x > vx + vw || p.y < vy || p.y > vy + vh) continue;
        const ImU32 colour = ToImColor(g.color);
        if (g.shape == platform::GizmoShape::Sphere) {
            ImVec2 centre, edge;
            if (!ToPoints(*cam, g.center, surface, centre) || !ToPoints(*cam, g.center + right * g.radius, surface, edge))
                continue;
            // The on-screen radius is the distance to a point one radius to the camera's right.
            // The floor of 1.5 points keeps far markers visible.
            const float r = std::max(std::hypot(edge.x - centre.x, edge.y - centre.y), 1.5f);
            dl.AddCircleFilled(centre, r, colour, kCircleSegments);
        } else {
            Circle(dl, *cam, surface, g.center, g.radius, Vec3::Right(), Vec3::Up(), colour);
            Circle(dl, *cam, surface, g.center, g.radius, Vec3::Right(), Vec3::Forward(), colour);
            Circle(dl, *cam, surface, g.center, g.radius, Vec3::Up(), Vec3::Forward(), colour);
        }
        ++drawn_;
    }
}

} // namespace frontend
