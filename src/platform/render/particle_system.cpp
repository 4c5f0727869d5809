/*
 * Emits and moves particles on the CPU in a pool whose capacity is fixed at first use. Play, Stop
 * and Emit control emission, while Simulate advances the live particles and then spawns what the
 * rate has made due. All of them work on `state_`, and both ways of emitting end in Spawn, which
 * enforces the capacity. Designer values are checked where they are used, so a NaN or infinite
 * field falls back to 0.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/det_math.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"

namespace platform {

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
    t.Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop)
        .Method("Clear", &ParticleSystem::Clear);
}
VELMORA_REGISTER_COMPONENT(ParticleSystem)

namespace {
constexpr int kMostParticles = 100000;
constexpr float kGravity = 9.81f;

float NonNegative(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }
} // namespace

void ParticleSystem::Reserve() {
    // Capacity 0 means not set up yet. Later calls return here, so changing maxParticles
    // afterwards has no effect and the warning appears once.
    if (state_.capacity > 0) return;
    if (maxParticles < 1 || maxParticles > kMostParticles)
        LOG_WARN("%s: ParticleSystem.maxParticles: %d is outside 1..%d; clamped", Object().Path().c_str(),
                 maxParticles, kMostParticles);
    state_.capacity = std::clamp(maxParticles, 1, kMostParticles);
    state_.particles.reserve(static_cast<size_t>(state_.capacity));
}

void ParticleSystem::Awake() {
    Reserve();
    if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Of(GetWorld())) rs->Add(*this);
}

void ParticleSystem::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Of(GetWorld())) rs->Remove(*this);
}

void ParticleSystem::Play() {
    // Needed here and in Emit because either may run before Awake, and with capacity 0 Spawn would
    // drop everything.
    Reserve();
    if (state_.playing) return;
    state_.playing = true;
    state_.elapsed = 0;
    state_.emitCarry = 0;
}

void ParticleSystem::Stop() { state_.playing = false; }

void ParticleSystem::Clear() { state_.particles.clear(); }

// Works whether or not the system is playing.
void ParticleSystem::Emit(int count) {
    Reserve();
    Random& rng = GetWorld().GetRandom();
    for (int i = 0; i < count; ++i) Spawn(rng);
}

void ParticleSystem::Spawn(Random& rng) {
    if (static_cast<int>(state_.particles.size()) >= state_.capacity) return; // pool full: dropped
    const Transform& t = GetTransform();
    const float half = Clamp(std::isfinite(shapeAngle) ? shapeAngle : 0.0f, 0.0f, 180.0f) * kDeg2Rad;
    const float phi = rng.Range(0.0f, 2.0f * kPi);
    // shapeAngle is measured from the axis: 0 sends everything along local +Z, 180 covers the full
    // sphere.
    const float cosT = LerpF(1.0f, detmath::Cos(half), rng.Value()); // uniform over the cone's cap
    // Rounding can push cosT slightly past 1; the max keeps the square root from returning NaN.
    const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    const Vec3 dir = t.Rotation() * Vec3{sinT * detmath::Cos(phi), sinT * detmath::Sin(phi), cosT};
    Particle p;
    p.position = t.Position();
    p.velocity = dir * (std::isfinite(startSpeed) ? startSpeed : 0.0f);
    p.color = startColor;
    p.size = NonNegative(startSize);
    p.lifetime = NonNegative(startLifetime);
    state_.particles.push_back(p);
}

void ParticleSystem::Simulate(float dt, Random& rng) {
    // Written as !(dt > 0) so that NaN is caught too.
    if (!(dt > 0) || !std::isfinite(dt)) return; // frozen time freezes the particles

    // Age and move the live particles; the dead leave by swapping the last one in.
    auto& ps = state_.particles;
    const float fall = (std::isfinite(gravityModifier) ? gravityModifier : 0.0f) * kGravity * dt;
    for (size_t i = 0; i < ps.size();) {
        Particle& p = ps[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The index stays put, because the particle swapped in has not been aged yet.
            p = ps.back();
            ps.pop_back();
            continue;
        }
        p.velocity.y -= fall;
        p.position += p.velocity * dt;
        ++i;
    }

    if (!state_.playing) return;
    float emitting = dt;
    const float runLength = NonNegative(duration);
    state_.elapsed += dt;
    if (!looping && state_.elapsed >= runLength) {
        // A one-shot run emits only for the part of the step inside its duration: with duration 1,
        // elapsed 0.95 and dt 0.1, that is 0.05. Emission below still happens although `playing`
        // is now false.
        emitting = std::max(0.0f, dt - (state_.elapsed - runLength));
        state_.elapsed = runLength;
        state_.playing = false;
    } else if (looping && runLength > 0 && state_.elapsed >= runLength) {
        state_.elapsed = std::fmod(state_.elapsed, runLength);
    }
    state_.emitCarry += NonNegative(emissionRate) * emitting;
    // A small allowance so that rate × time that sums to a whole number emits it.
    // Never more than the pool holds in one step (a huge rate just fills it).
    const float due = std::min(state_.emitCarry + 1e-4f, static_cast<float>(state_.capacity));
    const int n = static_cast<int>(std::floor(due));
    // The fraction waits for the next step: rate 10 over 0.25 s gives 2.5, so 2 spawn and 0.5
    // stays. The lower bound absorbs the small allowance; the upper one discards a backlog the
    // pool could not take.
    state_.emitCarry = Clamp(state_.emitCarry - static_cast<float>(n), 0.0f, 1.0f);
    // Spawning comes after the movement loop, so new particles are first aged and moved in the
    // next step.
    for (int i = 0; i < n; ++i) Spawn(rng);
}

} // namespace platform
