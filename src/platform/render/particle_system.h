#pragma once
// A particle emitter simulated on the CPU in a fixed pool: the render system
// advances it once per frame on scaled game time (a frozen game freezes it),
// drawing directions from the world's seeded random source so headless runs
// repeat exactly. The front end draws Particles().
//
// Particles leave the object's position in a cone about its forward (+Z) axis
// (shapeAngle, degrees from the axis; 0 is a straight jet) and live in world
// space. While playing, emissionRate particles a second are born, until
// `duration` seconds have passed unless looping. Stop() ends emission and lets
// the live particles run out; Clear() removes them.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/colored.h"
#include "platform/render/render_system.h"

namespace platform {

template <class T> class TypeBuilder;
class Random;

struct Particle {
    Vec3 position;
    Vec3 velocity;
    Color color;
    float size = 1;
    float age = 0;
    float lifetime = 1;
};

class ParticleSystem : public Component, public Colored {
public:
    // ---- designer fields ----
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor = Color::White();
    float emissionRate = 10.0f;     // particles per second
    int32_t maxParticles = 1000;    // pool size, fixed when the system first wakes
    float gravityModifier = 0.0f;   // multiples of 9.81 units/s² downwards
    float shapeAngle = 25.0f;

    RenderListSlot renderSlot;

    static void Describe(TypeBuilder<ParticleSystem>& t);

    void Play();
    /// Ends emission; live particles run out.
    void Stop();
    /// Removes every live particle (emission state unchanged).
    void Clear();
    /// Emits `count` particles now (bounded by the pool).
    void Emit(int count);
    /// Emitting (Play was called and neither Stop nor the end of a non-looping run came).
    bool IsPlaying() const { return state_.playing; }
    /// Emitting or still showing particles.
    bool IsAlive() const { return state_.playing || !state_.particles.empty(); }
    /// Seconds into the current run (wraps at `duration` when looping).
    float PlaybackTime() const { return state_.elapsed; }
    int ParticleCount() const { return static_cast<int>(state_.particles.size()); }
    std::span<const Particle> Particles() const { return state_.particles; }
    /// Size of the pool (maxParticles when the system woke, at least 1).
    int Capacity() const { return state_.capacity; }

    /// One step of `dt` seconds; `rng` draws the new particles' directions.
    void Simulate(float dt, Random& rng);

    Color GetColor() const override { return startColor; }
    void SetColor(Color c) override { startColor = c; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Reserve();
    void Spawn(Random& rng);

    // What a run has done so far; a copy of the component (a template
    // instantiated) starts fresh, with its own pool.
    struct State {
        std::vector<Particle> particles;
        int capacity = 0;
        float elapsed = 0;
        float emitCarry = 0;
        bool playing = false;
        State() = default;
        State(const State&) {}
        State& operator=(const State&) { return *this; }
    };
    State state_;
};

} // namespace platform
