#pragma once
// A small yard for navigation tests: 40 x 40 m of ground with a 30 m wall
// across its middle, open at both ends. Walking from the south half to the
// north half means going round one end of the wall.
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/core/math.h"
#include "platform/nav/nav_mesh.h"

namespace nav_test {

constexpr float kYard = 40.0f;
// Wall footprint: x 5..35, z 19..21, 3 m tall.
constexpr float kWallX0 = 5.0f, kWallX1 = 35.0f, kWallZ0 = 19.0f, kWallZ1 = 21.0f;

inline platform::NavMeshBuilder YardBuilder() {
    platform::NavMeshBuilder b;
    b.AddGround(0, 0, kYard, kYard);
    b.AddBox({kWallX0, 0, kWallZ0}, {kWallX1, 3, kWallZ1});
    return b;
}

inline const platform::NavMesh& Yard() {
    static const std::optional<platform::NavMesh> mesh = YardBuilder().Build();
    return *mesh;
}

inline bool InsideWall(platform::Vec3 p) {
    return p.x > kWallX0 && p.x < kWallX1 && p.z > kWallZ0 && p.z < kWallZ1;
}

// True when the segment a-b passes through the wall footprint (seen from above).
inline bool CrossesWall(platform::Vec3 a, platform::Vec3 b) {
    // Clip the segment against the rectangle's slabs (Liang-Barsky).
    float t0 = 0, t1 = 1;
    const float d[2] = {b.x - a.x, b.z - a.z};
    const float lo[2] = {kWallX0 - a.x, kWallZ0 - a.z};
    const float hi[2] = {kWallX1 - a.x, kWallZ1 - a.z};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0) {
            if (lo[k] >= 0 || hi[k] <= 0) return false;
            continue;
        }
        float ta = lo[k] / d[k], tb = hi[k] / d[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 >= t1) return false;
    }
    return true;
}

} // namespace nav_test
