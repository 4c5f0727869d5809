/*
 * Gathers debug shapes by pointing one file-wide recorder at a list while component hooks run,
 * which lets the free drawing functions work without a list argument.
 */
#include "platform/render/gizmos.h"

#include "platform/core/component.h"
#include "platform/core/world.h"

namespace platform {

namespace {
GizmoList* g_recording = nullptr;
}

void GizmoList::Collect(World& world) {
    shapes_.clear();
    // Kept so that a Collect started inside another one's hook hands recording back to the outer
    // list.
    GizmoList* const outer = g_recording;
    g_recording = this;
    world.ForEachLiveComponent([this](Component& c) {
        if (!(c.Type().hooks & kHookGizmos) || c.DestroyRequested()) return;
        color = Color::White();
        c.OnDrawGizmos();
    });
    g_recording = outer;
}

namespace Gizmos {
void SetColor(Color c) {
    if (g_recording) g_recording->color = c;
}
void DrawWireSphere(Vec3 center, float radius) {
    if (g_recording) g_recording->Add({GizmoShape::WireSphere, center, radius, g_recording->color});
}
void DrawSphere(Vec3 center, float radius) {
    if (g_recording) g_recording->Add({GizmoShape::Sphere, center, radius, g_recording->color});
}
} // namespace Gizmos

} // namespace platform
