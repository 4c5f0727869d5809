#pragma once
// WaypointPath: the points a path follower walks, as the children of its object
// in child order. Followers read the points' world positions when they take the
// path, so a copy of a path template placed at a spawn point is walked where it
// stands:
//
//   GameObject* path = world.Instantiate(*pathTemplate, spawn.Position(), spawn.Rotation());
//   follower->SetPath(path->GetComponent<WaypointPath>());
#include <cstddef>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class WaypointPath : public Component {
public:
    /// Number of points (the object's children).
    size_t PointCount() const;
    /// World position of point `index`; the path's own position for an index out of range.
    Vec3 Point(size_t index) const;
    /// The world positions of every point, in order (`out` is cleared first).
    void GetPoints(std::vector<Vec3>& out) const;
};

} // namespace platform
