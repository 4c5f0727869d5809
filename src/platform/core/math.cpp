/*
 * Builds, converts and blends quaternion rotations, and composes, applies and inverts affine
 * matrices. Angles enter and leave in degrees, while the trigonometry runs in radians. Euler and
 * EulerAngles both depend on the product order Y * X * Z, so changing one means changing the
 * other. Lengths and determinants too close to zero to divide by are caught first and mostly give
 * identity.
 */
#include "platform/core/math.h"

#include <algorithm>

#include "platform/core/det_math.h"

namespace platform {

// For 90 degrees about +Y, half is 45 degrees and the result is (0, 0.7071, 0, 0.7071), which
// turns +Z to +X.
Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = platform::Normalize(axis);
    float half = degrees * kDeg2Rad * 0.5f;
    float s = detmath::Sin(half);
    return {n.x * s, n.y * s, n.z * s, detmath::Cos(half)};
}

Quat Quat::Euler(Vec3 d) {
    // Z first, then X, then Y: q = qy * qx * qz.
    Quat qx = AngleAxis(d.x, {1, 0, 0});
    Quat qy = AngleAxis(d.y, {0, 1, 0});
    Quat qz = AngleAxis(d.z, {0, 0, 1});
    return qy * qx * qz;
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = platform::Normalize(forward);
    if (LengthSquared(f) < 1e-12f) return Identity();
    Vec3 r = Cross(up, f);
    if (LengthSquared(r) < 1e-12f) {
        // Looking straight along the up axis: any right vector will do.
        r = Cross(std::fabs(f.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 0, 1}, f);
    }
    r = platform::Normalize(r);
    // f and r are perpendicular unit vectors, so u already has unit length.
    Vec3 u = Cross(f, r);
    // Rotation matrix with columns r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    // For a rotation matrix the trace is 4w² - 1. Each branch solves first for a component known
    // to be large, which keeps the divisor s at about 2 or more. Facing (0, 0, -1) with +Y up
    // gives a diagonal of -1, 1, -1, so the m11 branch runs with s = 4 and yields (0, 1, 0, 0), a
    // half turn about Y.
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return platform::Normalize(q);
}

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    // fmod keeps the sign of its input: -90 stays -90 and becomes 270 here.
    if (r < 0) r += 360.0f;
    // Adding 360 to a tiny negative can round to 360 itself, so values this close to the top
    // become 0.
    if (r >= 360.0f - 1e-4f) r = 0;
    return r;
}

Vec3 Quat::EulerAngles() const {
    // Inverse of q = qy * qx * qz (rotation matrix R = Ry Rx Rz).
    Vec3 f = (*this) * Vec3{0, 0, 1};
    Vec3 u = (*this) * Vec3{0, 1, 0};
    Vec3 r = (*this) * Vec3{1, 0, 0};
    // With this order f.y is -sin(x). Rounding can push it slightly outside [-1, 1], where arcsine
    // is undefined.
    float sx = std::clamp(-f.y, -1.0f, 1.0f);
    float ex = detmath::Asin(sx);
    float ey, ez;
    // Near 90 degrees of X, cos(x) nears 0 and so do all four atan2 inputs below. Y and Z then
    // turn about the same line: (90, 30, 20) comes back as (90, 10, 0), the same rotation.
    if (std::fabs(sx) < 0.9999f) {
        ey = detmath::Atan2(f.x, f.z);
        ez = detmath::Atan2(r.y, u.y);
    } else {
        // Gimbal lock: put all of the remaining turn into Y.
        ez = 0;
        ey = detmath::Atan2(-r.z, r.x);
    }
    return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

Quat Normalize(Quat q) {
    float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (l < 1e-12f) return Quat::Identity();
    return {q.x / l, q.y / l, q.z / l, q.w / l};
}

Quat Slerp(Quat a, Quat b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping b makes the blend take the shorter way round.
    if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
    // For nearly equal rotations sin(th) is close to 0 and would spoil the division below, so
    // blend linearly and restore unit length.
    if (d > 0.9995f) {
        return Normalize(Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                              a.w + (b.w - a.w) * t});
    }
    float th = detmath::Acos(d);
    float s = detmath::Sin(th);
    float wa = detmath::Sin((1 - t) * th) / s, wb = detmath::Sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Angle(Quat a, Quat b) {
    // atan2 of the relative rotation stays precise for small angles, where acos does not.
    Quat r = Inverse(a) * b;
    float v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    // The absolute value keeps the result within 0 to 180: turns 350 degrees apart about one axis
    // give 10.
    return 2.0f * detmath::Atan2(v, std::fabs(r.w)) * kRad2Deg;
}

// Each column is a scaled axis after rotation, so a point is scaled, then rotated, then moved.
Mat4 Mat4::TRS(Vec3 t, Quat r, Vec3 s) {
    Mat4 out;
    Vec3 cx = r * Vec3{s.x, 0, 0}, cy = r * Vec3{0, s.y, 0}, cz = r * Vec3{0, 0, s.z};
    out.m[0][0] = cx.x; out.m[0][1] = cx.y; out.m[0][2] = cx.z; out.m[0][3] = 0;
    out.m[1][0] = cy.x; out.m[1][1] = cy.y; out.m[1][2] = cy.z; out.m[1][3] = 0;
    out.m[2][0] = cz.x; out.m[2][1] = cz.y; out.m[2][2] = cz.z; out.m[2][3] = 0;
    out.m[3][0] = t.x;  out.m[3][1] = t.y;  out.m[3][2] = t.z;  out.m[3][3] = 1;
    return out;
}

// The right-hand matrix acts first: (A * B) applied to a point equals A applied to the result of
// B.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float v = 0;
            for (int k = 0; k < 4; ++k) v += m[k][row] * o.m[c][k];
            r.m[c][row] = v;
        }
    return r;
}

// Assumes an affine matrix: the fourth row is ignored and there is no divide by w.
Vec3 Mat4::TransformPoint(Vec3 p) const {
    return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
            m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
            m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

Vec3 Mat4::TransformVector(Vec3 v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Mat4 InverseAffine(const Mat4& a) {
    // Inverse of the upper 3x3 by cofactors, then the translation.
    const float (*m)[4] = a.m;
    float c00 = m[1][1] * m[2][2] - m[2][1] * m[1][2];
    float c01 = m[2][1] * m[0][2] - m[0][1] * m[2][2];
    float c02 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    float det = m[0][0] * c00 + m[1][0] * c01 + m[2][0] * c02;
    Mat4 r;
    // A matrix that flattens space, such as one with a zero scale, has no inverse; r is still
    // identity here.
    if (std::fabs(det) < 1e-20f) return r;
    float id = 1.0f / det;
    r.m[0][0] = c00 * id;
    r.m[0][1] = c01 * id;
    r.m[0][2] = c02 * id;
    r.m[1][0] = (m[2][0] * m[1][2] - m[1][0] * m[2][2]) * id;
    r.m[1][1] = (m[0][0] * m[2][2] - m[2][0] * m[0][2]) * id;
    r.m[1][2] = (m[1][0] * m[0][2] - m[0][0] * m[1][2]) * id;
    r.m[2][0] = (m[1][0] * m[2][1] - m[2][0] * m[1][1]) * id;
    r.m[2][1] = (m[2][0] * m[0][1] - m[0][0] * m[2][1]) * id;
    r.m[2][2] = (m[0][0] * m[1][1] - m[1][0] * m[0][1]) * id;
    Vec3 t{m[3][0], m[3][1], m[3][2]};
    // Undoing y = A * x + t gives x = A⁻¹ * y - A⁻¹ * t. With scale 2 and t.x = 4, the stored
    // offset is -2, so 6 maps back to 6 * 0.5 - 2 = 1.
    Vec3 it = r.TransformVector(t);
    r.m[3][0] = -it.x; r.m[3][1] = -it.y; r.m[3][2] = -it.z;
    return r;
}

} // namespace platform
