#pragma once
// Rays and axis-aligned boxes in world space, shared by cameras, renderers and
// whoever casts through the screen (physics queries take the ray's origin and
// direction as they are).
#include "platform/core/math.h"

namespace platform {

/// A half-line: `origin` plus any positive multiple of `direction` (unit length
/// when a camera made it).
struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// An axis-aligned box: centre and half-size along each world axis.
struct Bounds {
    Vec3 center;
    Vec3 extents;
    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    static Bounds FromMinMax(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    /// Grows the box to hold `p`.
    void Encapsulate(Vec3 p);
};

/// Planes of a view volume in world space, each kept as n·p + d >= 0 inside.
struct Frustum {
    struct Plane {
        Vec3 n;
        float d = 0;
    };
    Plane planes[6];
    /// True when the box is at least partly inside (conservative: a box near a
    /// corner outside every plane's edge may still count as seen).
    bool Intersects(const Bounds& b) const;
};

/// The box holding `local` after `m` (rotation, scale, translation) moved it.
Bounds TransformBounds(const Mat4& m, const Bounds& local);

} // namespace platform
