/*
 * Publishes the wheel's settings and its working values by name to the type system and holds no
 * behaviour of its own; the suspension and steering work is the Vehicle's.
 */
#include "vehicle/VehicleWheel.h"

#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

void VehicleWheel::Describe(TypeBuilder<VehicleWheel>& t) {
    t.Field("radius", &VehicleWheel::radius)
        .Field("steers", &VehicleWheel::steers)
        .Field("driven", &VehicleWheel::driven)
        .Field("grounded", &VehicleWheel::grounded)
        .Field("compression", &VehicleWheel::compression)
        .Field("spin", &VehicleWheel::spin)
        .Field("spinSpeed", &VehicleWheel::spinSpeed)
        .Field("steerAngle", &VehicleWheel::steerAngle);
}

VELMORA_REGISTER_COMPONENT(VehicleWheel)

} // namespace game
