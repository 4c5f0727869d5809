/*
 * Turns stick, trigger and key state into one SetInput call a frame on the Vehicle above, and
 * swings the orbit camera after it. Find looks the partners up once; Update then feeds the vehicle
 * and the engine sound, while LateUpdate takes speed and heading back from the vehicle for the
 * camera. Pausing and disabling both send zero throttle with the handbrake on, so no old input is
 * left driving.
 */
#include "vehicle/VehicleControls.h"

#include <algorithm>
#include <cmath>

#include "level/TimeController.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "player/CameraOrbit.h"
#include "player/MovementStick.h"
#include "platform/ui/ui_system.h"
#include "state/GameServices.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleEntry.h"

namespace game {

using namespace platform;

void VehicleControls::Describe(TypeBuilder<VehicleControls>& t) {
    t.Field("deadZone", &VehicleControls::deadZone)
        .Field("cameraFollow", &VehicleControls::cameraFollow)
        .Field("cameraFollowFrom", &VehicleControls::cameraFollowFrom);
}

bool VehicleControls::Find() {
    if (found_) return vehicle_.Get() != nullptr;
    // Set before the lookups, so a missing part is reported once and not on every frame; a part
    // added later is not picked up.
    found_ = true;
    vehicle_ = Object().GetComponentInParent<Vehicle>();
    entry_ = Object().GetComponentInParent<VehicleEntry>();
    if (!vehicle_) SetUpFault(*this, "Vehicle", "no Vehicle on this object or above it; the controls drive nothing");
    if (GameObject* cam = GetWorld().FindWithTag("MainCamera")) {
        stick_ = cam->GetComponent<MovementStick>();
        orbit_ = cam->GetComponent<CameraOrbit>();
    }
    if (!stick_) SetUpFault(*this, "MovementStick", "the level camera has no MovementStick; only the triggers drive");
    engine_ = Object().GetComponent<AudioSource>();
    return vehicle_.Get() != nullptr;
}

void VehicleControls::Start() { Find(); }

void VehicleControls::OnDisable() {
    if (Vehicle* v = vehicle_.Get()) v->SetInput(0, 0, true);
}

void VehicleControls::Update() {
    if (!Find()) return;
    Vehicle& v = *vehicle_.Get();
    if (TimeController::isGamePaused || Time().TimeScale() <= 0.0f) {
        v.SetInput(0, 0, true);
        return;
    }
    const InputState& in = Input();
    float throttle = 0, steer = 0;
    if (const MovementStick* stick = stick_.Get()) {
        const Vec2 d = stick->direction;
        // The dead zone is round: a throw of (0.1, 0.1) has length 0.14 and passes 0.12, though
        // neither axis would alone.
        if (std::sqrt(d.x * d.x + d.y * d.y) >= deadZone) throttle = d.y, steer = d.x;
    }
    if (in.GetKey(Key::RightTrigger)) throttle = 1;
    if (in.GetKey(Key::LeftTrigger)) throttle = in.GetKey(Key::RightTrigger) ? 0.0f : -1.0f;
    bool handbrake = in.GetKey(Key::Space);
    // Getting out at speed: brake to a walking pace first.
    if (const VehicleEntry* e = entry_.Get(); e && e->leaving) throttle = v.speed > 0 ? -1.0f : 1.0f, handbrake = false;
    v.SetInput(throttle, steer, handbrake);
    if (AudioSource* engine = engine_.Get()) {
        // The floor of 0.1 keeps a topSpeed of 0 from dividing by zero. At 11 of 22 units per
        // second rev is 0.5, so full throttle gives pitch 1.5 and volume 0.6.
        const float rev = Clamp01(std::fabs(v.speed) / std::max(v.topSpeed, 0.1f));
        engine->pitch = 0.7f + 1.3f * rev + 0.15f * std::fabs(throttle);
        engine->volume = 0.3f + 0.3f * std::fabs(throttle);
    }
}

// Behind the vehicle as it goes, unless a drag turns the camera.
void VehicleControls::LateUpdate() {
    const InputState& in = Input();
    if (in.PointerDown()) {
        UiSystem* ui = UiSystem::Of(GetWorld());
        turningByHand_ = !(ui && ui->HitTest(in.PointerPosition()));
    }
    if (!in.PointerHeld()) turningByHand_ = false;
    CameraOrbit* orbit = orbit_.Get();
    Vehicle* v = vehicle_.Get();
    // Speed is negative in reverse, so with the default threshold backing up leaves the camera
    // alone.
    if (!orbit || !v || turningByHand_ || v->speed < cameraFollowFrom) return;
    const float dt = Time().DeltaTime();
    if (dt <= 0) return;
    const Vec3 f = v->GetTransform().Forward();
    if (f.x * f.x + f.z * f.z < 1e-6f) return;
    const float heading = std::atan2(f.x, f.z) * kRad2Deg;
    // fmod keeps the sign, so the two corrections bring the turn into -180..180: 340 becomes -20,
    // the short way round.
    float delta = std::fmod(heading - orbit->x, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    if (delta < -180.0f) delta += 360.0f;
    // Clamp01 stops a long frame from overshooting; at 2 per second and a 0.02 s frame, 4% of the
    // gap closes.
    orbit->x += delta * Clamp01(cameraFollow * dt);
}

VELMORA_REGISTER_COMPONENT(VehicleControls)

} // namespace game
