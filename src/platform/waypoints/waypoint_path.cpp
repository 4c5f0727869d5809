/*
 * Reads the points straight from the child transforms at each call and caches nothing, so moving,
 * adding or removing a child shows in the next answer.
 */
#include "platform/waypoints/waypoint_path.h"

#include "platform/core/transform.h"
#include "platform/reflect/type_registry.h"

namespace platform {

VELMORA_REGISTER_COMPONENT(WaypointPath)

size_t WaypointPath::PointCount() const { return GetTransform().ChildCount(); }

Vec3 WaypointPath::Point(size_t index) const {
    const Transform* child = GetTransform().GetChild(index);
    return child ? child->Position() : GetTransform().Position();
}

void WaypointPath::GetPoints(std::vector<Vec3>& out) const {
    out.clear();
    for (const Transform* child : GetTransform().Children()) out.push_back(child->Position());
}

} // namespace platform
