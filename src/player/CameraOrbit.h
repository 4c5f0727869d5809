#pragma once
// Orbits a target at a radius the player changes: drags turn it, the scroll
// wheel zooms, scenery between target and camera pulls it in (and the pull-in
// stays until the wheel or the limits change the radius), and the camera eases
// into its new placement after every frame.
//
// The level's "SetTar" message hands it a new target.
// A drag that starts on the interface (a button, the movement stick) does not
// turn the camera.
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class CameraOrbit : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef target;
    float distance = 5.0f;
    float xSpeed = 120.0f;
    float ySpeed = 120.0f;
    float yMinLimit = -20.0f;
    float yMaxLimit = 80.0f;
    float distanceMin = 0.5f;
    float distanceMax = 15.0f;
    float lerpSpeed = 2.0f;

    // ---- working state ----
    float x = 0.0f; // yaw, degrees
    float y = 0.0f; // elevation, degrees

    static void Describe(platform::TypeBuilder<CameraOrbit>& t);

    /// Wraps once by 360 (below -360 up, then above 360 down) and clamps to [min, max].
    static float ClampAngle(float angle, float min, float max);

    void Start() override;
    void LateUpdate() override;

    /// Orbits another object from now on (the level sends it when play starts and when the
    /// character changes, with the new character's camera target).
    void SetTar(platform::ObjectRef newTarget);

private:
    bool dragFromInterface_ = false;
};

} // namespace game
