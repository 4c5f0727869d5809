#pragma once
// Getting into and out of a vehicle. On the vehicle's root, next to Vehicle.
//
// While the walking character (`player`) stands within `enterDistance` of an
// upright vehicle and play runs, the on-screen ENTER (`enterButton`) shows; it,
// the V key or a gamepad's Y button gets in: the walker is hidden (and rides
// along, so the level still knows where the player is), the driver (`driver`,
// carrying the driving controls and their on-screen buttons) becomes the
// character the level's dialogs show and hide, the walking controls
// (`walkingControls`) are put away, and the camera turns to `cameraTarget` and
// draws back to `cameraDistance`.
//
// LEAVE (`leaveButton`, with the driving controls), V or Y gets out: above `leaveSpeed` the vehicle
// first brakes to a walking pace; then the walker stands beside the driver's
// door (or the other door, or behind or ahead, whichever is clear and on the
// ground), gets its controls and the camera back.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class Vehicle;

class VehicleEntry : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef player;                      // the walking character
    platform::ObjectRef driver;                      // shown while driving: the driver and the driving controls
    platform::ObjectRef enterButton;                 // the on-screen ENTER
    platform::ObjectRef leaveButton;                 // the on-screen LEAVE (under the driver)
    platform::ObjectRef cameraTarget;                // what the camera orbits while driving
    std::vector<platform::ObjectRef> walkingControls; // put away while driving
    float enterDistance = 4.5f;                      // units from the vehicle's centre, on the ground
    float leaveSpeed = 3.0f;                         // units per second under which one gets out
    float cameraDistance = 10.0f;                    // the orbit's radius while driving

    // ---- working state ----
    bool isDriving = false;
    bool playerNear = false;                         // the walker could get in
    bool leaving = false;                            // braking to get out

    static void Describe(platform::TypeBuilder<VehicleEntry>& t);

    /// ENTER: gets in if the walker is near and play runs; otherwise nothing.
    void GetIn();
    /// LEAVE: gets out now, or once the vehicle has slowed to leaveSpeed.
    void GetOut();

    void Start() override;
    void Update() override;

private:
    bool PlayRuns() const;
    bool WalkerNear() const;
    void SetFighter(platform::ObjectRef who);
    void PointCamera(platform::GameObject* target, float radius);
    void LeaveNow();
    bool ExitSpot(platform::Vec3& spot) const;
    void ShowEnter(bool show);

    platform::ComponentRef<Vehicle> vehicle_;
    std::vector<bool> controlsWereActive_;
    float walkingCameraDistance_ = 0;
};

} // namespace game
