#pragma once
// SplineFollower: glides its object at an even pace along a smooth curve
// (Catmull-Rom) through the points of its path, on scaled game time, facing the
// way it goes. The walk starts at the first point. With "loop" the curve closes
// back to the first point; with "pingPong" the object turns at both ends.
// Animals walk their paths with it.
#include <vector>

#include "platform/waypoints/path_follower.h"

namespace platform {

class SplineFollower : public PathFollower {
public:
    // ---- designer fields ----
    float speed = 5.0f;        // metres per second along the curve, scaled game time
    bool orientToPath = true;  // turns the object to face along the curve

    static void Describe(TypeBuilder<SplineFollower>& t);

    void Update() override;

    /// Metres along the curve from its start to where the object is.
    float Travelled() const { return curve_.at; }
    /// Length of the curve in metres (0 until a walk began).
    float CurveLength() const { return curve_.length; }

protected:
    bool Begin(const std::vector<Vec3>& points) override;

private:
    void Place();

    // The curve sampled once per walk: positions, and the length up to each.
    struct Curve {
        std::vector<Vec3> samples;
        std::vector<float> along;
        float length = 0;
        float at = 0;     // metres from the start
        float walked = 0; // metres walked this lap (out and back for ping-pong)
        int cursor = 0;   // sample at or before `at`
        float dir = 1;    // +1 forward, -1 back (ping-pong)
        Curve() = default;
        Curve(const Curve&) {}
        Curve& operator=(const Curve&) { return *this; }
    };
    Curve curve_;
};

} // namespace platform
