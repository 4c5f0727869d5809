#pragma once
// The movement stick: an on-screen stick (a base with a knob, on the level's
// canvas) that a finger or the mouse drags, with the movement keys (W A S D,
// arrows) and a gamepad's left stick standing in for it. It moves the object
// named in `person` over the ground (and the navigation mesh, where the scene
// has one) at a walking or a running speed, relative to the way the camera
// looks, and turns it to the way it goes. The body's locomotion clips follow
// the speed it is moved at.
//
// `person` may change at run time (a character transformation switches it).
// Keys walk with Left Shift held and run otherwise; the stick walks below
// `runFrom` of its full throw and runs beyond.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class MovementStick : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef person;     // the character moved
    platform::ObjectRef stickBase;  // interface element the finger drags on
    platform::ObjectRef knob;       // interface element under stickBase that follows the finger
    float walkSpeed = 2.2f;         // units per second
    float runSpeed = 5.5f;          // units per second
    float runFrom = 0.7f;           // stick throw (0..1) from which the character runs
    float deadZone = 0.12f;         // stick throw below which it stands
    float turnSpeed = 720.0f;       // degrees per second
    float bodyRadius = 0.45f;       // kept clear of walls, units

    // ---- working state ----
    platform::Vec2 direction;       // the stick's throw this frame, each axis -1..1
    float speed = 0.0f;             // units per second this frame

    static void Describe(platform::TypeBuilder<MovementStick>& t);

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    platform::Vec2 ReadThrow();
    void ShowKnob(platform::Vec2 throwVec);
    platform::Vec3 StepOver(platform::GameObject& who, platform::Vec3 from, platform::Vec3 to);

    bool dragging_ = false;
    platform::Vec2 dragCentre_;
    float dragRadius_ = 1.0f;
};

} // namespace game
