#pragma once
// NavMeshGeometry: marks a box on its object as ground to walk on or as an
// obstacle for the navigation mesh. The box is given in the object's local
// space (its position, rotation and scale apply); a floor or plane is a flat box
// (size 0 along y). The world's NavSystem builds the mesh from every enabled one
// at the start of the next frame; a box with bad values logs one line and is left
// out of the mesh.
//
//   floor:  walkable = true,  size = (40, 0, 40)
//   wall:   walkable = false, size = (30, 3, 2), center = (0, 1.5, 0)
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/indexed_list.h"
#include "platform/core/math.h"

namespace platform {

template <class T> class TypeBuilder;
class NavSystem;

class NavMeshGeometry : public Component {
public:
    // ---- designer fields ----
    bool walkable = true;      // true: ground, floor, platform (its top is walked on); false: an obstacle
    Vec3 size{1, 1, 1};        // metres along the object's local axes (before its scale); 0 on y: flat
    Vec3 center{0, 0, 0};      // metres, the box's centre in the object's local space

    static void Describe(TypeBuilder<NavMeshGeometry>& t);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavSystem;
    // Per-run state: a copy (a template instantiated) starts unregistered.
    struct Run {
        ListSlot slot;    // place in the system's geometry list
        bool warned = false;  // bad values already reported
        Run() = default;
        Run(const Run&) {}
        Run& operator=(const Run&) { return *this; }
    };
    Run run_;
};

} // namespace platform
