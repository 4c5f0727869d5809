#pragma once
// The animation frame system: advances every animator and legacy clip player
// that is enabled on an active object, on scaled game time, in the world's
// Advance pass (after routines, before LateUpdate). Components join from
// OnEnable and leave from OnDisable, so nothing scans the scene per frame and a
// frame allocates nothing.
//
//   AnimSystem anim;
//   anim.Install(world);   // once per world, before or after the scene is built
//
// The system must go (or be uninstalled) before its world does.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/frame_system.h"

namespace platform {

class AnimSystem;
class Animation;
class Animator;
class World;

/// Where a component sits in one of the system's lists; a copy (a template
/// instantiated) starts unregistered.
class AnimListSlot {
public:
    AnimListSlot() = default;
    AnimListSlot(const AnimListSlot&) {}
    AnimListSlot& operator=(const AnimListSlot&) { return *this; }
    bool Registered() const { return index_ >= 0; }

private:
    friend class AnimSystem;
    int32_t index_ = -1;
};

class AnimSystem : public FrameSystem {
public:
    AnimSystem();
    AnimSystem(const AnimSystem&) = delete;
    AnimSystem& operator=(const AnimSystem&) = delete;
    ~AnimSystem() override;

    /// Registers with the world and adopts the animators and clip players already
    /// enabled in it (the one scan of the scene, at install time).
    void Install(World& world);
    void Uninstall(World& world);
    /// The world's animation system, or nullptr when none was installed.
    static AnimSystem* Of(const World& world);

    /// Advances everything registered by `seconds` of game time (the frame does this
    /// with the scaled frame time; benchmarks call it directly).
    void Step(float seconds);

    std::span<Animator* const> Animators() const { return animators_; }
    std::span<Animation* const> ClipPlayers() const { return players_; }

    // ---- FrameSystem ----
    void Advance(World& world) override;

    // ---- called by the components ----
    void Add(Animator& a);
    void Remove(Animator& a);
    void Add(Animation& a);
    void Remove(Animation& a);

private:
    template <class T>
    static void AddTo(std::vector<T*>& list, T& c);
    template <class T>
    static void RemoveFrom(std::vector<T*>& list, T& c);

    World* world_ = nullptr;
    std::vector<Animator*> animators_;
    std::vector<Animation*> players_;
};

} // namespace platform
