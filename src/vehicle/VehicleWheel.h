#pragma once
// One wheel of a Vehicle: where it hangs, how big it is, whether it steers and
// whether the engine turns it. The object is placed where the wheel's centre sits
// with the vehicle at rest on level ground; its first child (the tyre model) is
// what spins. The Vehicle on a parent finds its wheels when it starts.
//
// The working fields show what the suspension saw in the last physics step.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class VehicleWheel : public platform::Component {
public:
    // ---- designer fields ----
    float radius = 0.4f;        // units
    bool steers = false;        // turns with the steering (the front pair)
    bool driven = true;         // the engine pushes through it

    // ---- working state ----
    bool grounded = false;      // touched the ground in the last step
    float compression = 0;      // spring compression, 0 (fully out) .. travel, units
    float spin = 0;             // degrees the tyre has turned, 0..360
    float spinSpeed = 0;        // radians per second about the axle
    float steerAngle = 0;       // degrees, + to the right

    static void Describe(platform::TypeBuilder<VehicleWheel>& t);
};

} // namespace game
