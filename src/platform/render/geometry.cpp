/*
 * Box arithmetic for culling: grow a box to hold a point, carry it through a matrix, and test it
 * against a view volume's planes.
 */
#include "platform/render/geometry.h"

#include <algorithm>
#include <cmath>

namespace platform {

void Bounds::Encapsulate(Vec3 p) {
    Vec3 lo = Min(), hi = Max();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    *this = FromMinMax(lo, hi);
}

Bounds TransformBounds(const Mat4& m, const Bounds& local) {
    // Centre moves as a point; the half-size is the sum of the absolute columns.
    Bounds out;
    out.center = m.TransformPoint(local.center);
    const Vec3 e = local.extents;
    for (int row = 0; row < 3; ++row) {
        float r = std::fabs(m.m[0][row]) * e.x + std::fabs(m.m[1][row]) * e.y + std::fabs(m.m[2][row]) * e.z;
        (row == 0 ? out.extents.x : row == 1 ? out.extents.y : out.extents.z) = r;
    }
    return out;
}

bool Frustum::Intersects(const Bounds& b) const {
    for (const Plane& p : planes) {
        // The box's half-size along the plane normal. With n = (0.6, 0.8, 0) and extents (1, 2, 3)
        // it is 2.2, so the box is out once its centre is over 2.2 behind.
        const float reach = std::fabs(p.n.x) * b.extents.x + std::fabs(p.n.y) * b.extents.y + std::fabs(p.n.z) * b.extents.z;
        if (Dot(p.n, b.center) + p.d < -reach) return false;
    }
    return true;
}

} // namespace platform
