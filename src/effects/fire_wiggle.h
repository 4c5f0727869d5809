#pragma once
// A fire that dies down and flares up: on an object with a particle system, it
// eases the emission rate and the particles' lifetime down towards a low
// flame, and when the flame is low enough it flares (more, longer-lived,
// bigger and slower particles) and starts over. The moment a fire starts dying
// down follows a slow wave (4 - sin of the running time), and each flare draws
// a new speed for both timers, so neighbouring fires never beat in step.
//
// The easing steps are per frame (a thirtieth, or a hundredth, of the way),
// not scaled by frame time: that is how these fires were tuned.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {
template <class T> class TypeBuilder;
class ParticleSystem;
} // namespace platform

namespace game {

class fire_wiggle : public platform::Component {
public:
    // ---- designer fields ----
    float fire_k = 1.0f; // strength of the fire: scales the low flame and the flare

    // ---- working state ----
    float t = 0;        // phase timer, reset at each flare-up
    float wiggle_t = 0; // running time of the threshold wave
    float initial_start_speed = 0;
    float initial_emission_rate = 0;
    float initial_lifetime = 0;
    float initial_size = 0;
    platform::Vec3 initial_position;
    float randomizer = 1; // speed of both timers, drawn from 0.75 to 1.25

    static void Describe(platform::TypeBuilder<fire_wiggle>& t);

    void Start() override;
    void Update() override;

private:
    platform::ComponentRef<platform::ParticleSystem> particles_;
};

} // namespace game
