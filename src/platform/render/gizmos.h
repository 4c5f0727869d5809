#pragma once
// Editor markers: shapes that components draw from OnDrawGizmos to show points
// of interest (a patrol point, where a camera looks). They are never part of
// the game's picture; the front end draws them over the scene while its debug
// overlay is shown.
//
//   void MovePoint::OnDrawGizmos() {
//       Gizmos::SetColor({1, 0, 1, 1}); // magenta
//       Gizmos::DrawWireSphere(GetTransform().Position(), 0.25f);
//   }
//
// GizmoList::Collect calls OnDrawGizmos of every enabled component on an active
// object whose type overrides it (types that do not are skipped without a call)
// and keeps what they drew. Outside Collect the drawing calls do nothing.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class World;

enum class GizmoShape : uint8_t { WireSphere, Sphere };

struct Gizmo {
    GizmoShape shape = GizmoShape::WireSphere;
    Vec3 center;
    float radius = 0;
    Color color;
};

class GizmoList {
public:
    /// Clears the list, then records what every live component of `world` draws.
    void Collect(World& world);
    std::span<const Gizmo> Shapes() const { return shapes_; }

    // Recording (what the Gizmos calls reach while Collect runs).
    void Add(const Gizmo& g) { shapes_.push_back(g); }
    Color color = Color::White();

private:
    std::vector<Gizmo> shapes_;
};

namespace Gizmos {
/// The colour of the shapes drawn after it; white at the start of each component's call.
void SetColor(Color c);
void DrawWireSphere(Vec3 center, float radius);
void DrawSphere(Vec3 center, float radius);
} // namespace Gizmos

} // namespace platform
