#pragma once
// The driving controls, on the vehicle's driver (the object the level treats as
// the character played while someone drives, so the dialogs hide it with them).
// While it is active it drives the Vehicle above it: the level's movement stick
// (dragged on screen, or the movement keys, or a gamepad's left stick) throttles
// with its up and down and steers with left and right; a gamepad's right trigger
// drives on and its left trigger brakes and reverses; Space pulls the
// handbrake. The orbit camera swings round behind the vehicle
// as it drives, unless the player is turning it by hand.
//
// An AudioSource on the same object is the engine: its pitch rises with the
// speed and its volume with the throttle.
//
// Switched off (a dialog, or the driver getting out) it lets go: the parking
// brake holds the vehicle (and the engine's source falls silent with it).
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
class AudioSource;
}

namespace game {

class CameraOrbit;
class MovementStick;
class Vehicle;
class VehicleEntry;

class VehicleControls : public platform::Component {
public:
    // ---- designer fields ----
    float deadZone = 0.12f;        // stick throw ignored
    float cameraFollow = 2.0f;     // how fast the camera swings behind, per second
    float cameraFollowFrom = 3.0f; // units per second from which it follows

    static void Describe(platform::TypeBuilder<VehicleControls>& t);

    /// The on-screen BRAKE: press and release.

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    bool Find();

    platform::ComponentRef<Vehicle> vehicle_;
    platform::ComponentRef<VehicleEntry> entry_;
    platform::ComponentRef<MovementStick> stick_;
    platform::ComponentRef<CameraOrbit> orbit_;
    platform::ComponentRef<platform::AudioSource> engine_;
    bool found_ = false;
    bool turningByHand_ = false; // a drag that began in the scene turns the camera
};

} // namespace game
