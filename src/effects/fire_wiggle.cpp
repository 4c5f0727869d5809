/*
 * Start records the particle system's settings as a baseline, and Update steers the live values
 * relative to it. While t is under the threshold the values recover towards the baseline; past it
 * they sink until the emission rate falls low enough to flare, which resets t.
 */
#include "effects/fire_wiggle.h"

#include <cmath>

#include "platform/core/clock.h"
#include "platform/core/det_math.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/particle_system.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

namespace {
constexpr float kDieDownTarget = 0.4f;  // of the initial rate, times fire_k
// Sits just above kDieDownTarget because easing closes in on its target without reaching it. From
// the full rate with fire_k 1, the gap of 0.6 must shrink below 0.02, which takes 101 steps.
constexpr float kFlareBelow = 0.42f;    // of the initial rate, times fire_k
constexpr float kLifetimeLow = 0.9f;    // of the initial lifetime, times fire_k
constexpr float kFlare = 1.1f;
constexpr float kFlareSpeed = 0.7f;
constexpr float kStep = 1.0f / 30.0f;   // per frame
constexpr float kLifetimeRecover = 1.0f / 100.0f;

float Toward(float from, float to, float share) { return from + (to - from) * share; }
} // namespace

void fire_wiggle::Describe(TypeBuilder<fire_wiggle>& b) {
    b.Field("fire_k", &fire_wiggle::fire_k);
}

void fire_wiggle::Start() {
    randomizer = Rng().Range(0.75f, 1.25f);
    particles_ = Object().GetComponent<ParticleSystem>();
    ParticleSystem* p = particles_.Get();
    if (!p) {
        SetUpFault(*this, "ParticleSystem", "finds no particle system on this object; the fire stays as it is");
        return;
    }
    initial_start_speed = p->startSpeed;
    initial_emission_rate = p->emissionRate;
    initial_lifetime = p->startLifetime;
    initial_size = p->startSize;
    initial_position = GetTransform().Position();
}

void fire_wiggle::Update() {
    ParticleSystem* p = particles_.Get();
    if (!p) return;
    const float dt = Time().DeltaTime() * randomizer;
    t += dt;
    wiggle_t += dt;
    // Swings between 3 and 5. It rises no faster than t, as both timers share dt, so dying down,
    // once begun, lasts until the flare resets t.
    const float threshold = 4.0f - detmath::Sin(wiggle_t);
    if (t > threshold) {
        p->emissionRate = Toward(p->emissionRate, initial_emission_rate * kDieDownTarget * fire_k, kStep);
        p->startLifetime = Toward(p->startLifetime, initial_lifetime * kLifetimeLow * fire_k, kStep);
        if (p->emissionRate < initial_emission_rate * kFlareBelow * fire_k) {
            p->emissionRate = fire_k * initial_emission_rate * kFlare;
            p->startLifetime = fire_k * initial_lifetime * kFlare;
            p->startSpeed = fire_k * initial_start_speed * kFlareSpeed;
            p->startSize = fire_k * initial_size * kFlare;
            randomizer = Rng().Range(0.75f, 1.25f);
            t = 0;
        }
    } else {
        // Recovery aims at the plain baseline; fire_k shapes the low flame and the flare alone.
        p->emissionRate = Toward(p->emissionRate, initial_emission_rate, kStep);
        p->startSpeed = Toward(p->startSpeed, initial_start_speed, kStep);
        p->startSize = Toward(p->startSize, initial_size, kStep);
        // Lifetime recovers more slowly: after 30 frames about 26% of its gap is closed, against
        // 64% for the others.
        p->startLifetime = Toward(p->startLifetime, initial_lifetime, kLifetimeRecover);
    }
}

VELMORA_REGISTER_COMPONENT(fire_wiggle)

} // namespace game
