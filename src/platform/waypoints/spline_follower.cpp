/*
 * Moves an object at constant speed along a smooth curve through the path's points. Begin samples
 * the curve once and records the distance along it at each sample. Update advances the distance
 * walked and folds it into a position on the curve, and Place finds the samples around that
 * distance and interpolates between them. Place needs at least two samples, which Begin provides
 * by refusing shorter paths.
 */
#include "platform/waypoints/spline_follower.h"

#include <cmath>

#include "platform/core/clock.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_registry.h"

namespace platform {

namespace {

constexpr int kSamplesPerSegment = 12;

// Point `i` of the curve's control polygon: the path's points, wrapped round for a
// closed curve, the ends mirrored for an open one.
Vec3 Control(const std::vector<Vec3>& p, int i, bool closed) {
    const int n = static_cast<int>(p.size());
    // The second addition and modulo bring negative indices into range: with n = 4, -1 gives 3 and
    // 5 gives 1.
    if (closed) return p[static_cast<size_t>(((i % n) + n) % n)];
    if (i < 0) return p[0] * 2 - p[1];
    if (i >= n) return p[static_cast<size_t>(n - 1)] * 2 - p[static_cast<size_t>(n - 2)];
    return p[static_cast<size_t>(i)];
}

Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    // Gives p1 at t = 0 and p2 at t = 1, so the curve passes through the path's points; p0 and p3
    // only shape the bend.
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) * 0.5f;
}

} // namespace

void SplineFollower::Describe(TypeBuilder<SplineFollower>& t) {
    DescribeShared(t);
    t.Field("speed", &SplineFollower::speed).Field("orientToPath", &SplineFollower::orientToPath);
}
VELMORA_REGISTER_COMPONENT(SplineFollower)

bool SplineFollower::Begin(const std::vector<Vec3>& points) {
    if (points.size() < 2) {
        Fault("tooFewPoints", "pathContainer", "names a path with fewer than two points; the follower stands still");
        return false;
    }
    if (!std::isfinite(speed) || speed < 0) {
        Fault("badValue", "speed", "is not a speed of 0 or more (metres per second); the follower stands still");
        return false;
    }
    const bool closed = Loop() == PathLoop::Loop;
    // A closed curve has one more segment, from the last point back to the first: four points make
    // 4 segments closed and 3 open.
    const int segments = static_cast<int>(points.size()) - (closed ? 0 : 1);
    Curve& c = curve_;
    c.samples.clear();
    c.along.clear();
    c.samples.push_back(points[0]);
    c.along.push_back(0);
    for (int s = 0; s < segments; ++s) {
        const Vec3 p0 = Control(points, s - 1, closed), p1 = Control(points, s, closed);
        const Vec3 p2 = Control(points, s + 1, closed), p3 = Control(points, s + 2, closed);
        // Starts at 1 because the segment's first point is already there as the last sample.
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            const Vec3 p = CatmullRom(p0, p1, p2, p3, static_cast<float>(k) / kSamplesPerSegment);
            c.along.push_back(c.along.back() + Distance(c.samples.back(), p));
            c.samples.push_back(p);
        }
    }
    c.length = c.along.back();
    c.at = c.walked = 0;
    c.cursor = 0;
    c.dir = 1;
    Place();
    // Update uses the length as the divisor in fmod, so a curve without length must not start
    // moving.
    return c.length > 1e-6f; // all points in one place: nowhere to go
}

void SplineFollower::Update() {
    if (!IsMoving()) return;
    Curve& c = curve_;
    // Ping-pong walks the curve out and back: a lap of twice its length, unfolded.
    c.walked += speed * Time().DeltaTime();
    switch (Loop()) {
    // The remainder keeps any overshoot, so the pace does not hitch at the seam.
    case PathLoop::Loop: c.walked = std::fmod(c.walked, c.length); break;
    case PathLoop::PingPong: c.walked = std::fmod(c.walked, 2 * c.length); break;
    case PathLoop::Once:
        if (c.walked >= c.length) {
            c.walked = c.length;
            Finished();
        }
        break;
    }
    // Only ping-pong gets past the length here: with length 10 and 13 walked, the object is at 7,
    // heading back.
    c.dir = c.walked > c.length ? -1.0f : 1.0f;
    c.at = c.walked > c.length ? 2 * c.length - c.walked : c.walked;
    Place();
}

void SplineFollower::Place() {
    Curve& c = curve_;
    // The search starts from the last stretch used, so a small move takes few steps; it runs both
    // ways for the way back and for the jump to the start of a new lap.
    const int last = static_cast<int>(c.samples.size()) - 2;  // start of the last stretch
    while (c.cursor < last && c.along[static_cast<size_t>(c.cursor + 1)] < c.at) ++c.cursor;
    while (c.cursor > 0 && c.along[static_cast<size_t>(c.cursor)] > c.at) --c.cursor;
    const size_t i = static_cast<size_t>(c.cursor);
    const float stretch = c.along[i + 1] - c.along[i];
    // Two samples in the same place make a stretch of zero length, which must not be divided by.
    const float t = stretch > 0 ? Clamp01((c.at - c.along[i]) / stretch) : 0;
    Transform& tr = GetTransform();
    // dir turns the heading round on the way back, so the object faces where it is going. With
    // next to no heading the rotation is left as it was.
    const Vec3 heading = (c.samples[i + 1] - c.samples[i]) * c.dir;
    if (orientToPath && LengthSquared(heading) > 1e-12f)
        tr.SetPositionAndRotation(Lerp(c.samples[i], c.samples[i + 1], t), Quat::LookRotation(heading));
    else
        tr.SetPosition(Lerp(c.samples[i], c.samples[i + 1], t));
}

} // namespace platform
