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
#include "platform/core/indexed_list.h"

namespace platform {

class AnimSystem;
class Animation;
class Animator;
class World;

/// A component's place in one of the system's lists (see core/indexed_list.h).
using AnimListSlot = ListSlot;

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

    std::span<Animator* const> Animators() const { return animators_.Items(); }
    std::span<Animation* const> ClipPlayers() const { return players_.Items(); }

    // ---- FrameSystem ----
    void Advance(World& world) override;

    // ---- called by the components ----
    void Add(Animator& a);
    void Remove(Animator& a);
    void Add(Animation& a);
    void Remove(Animation& a);

private:
    World* world_ = nullptr;
    IndexedList<Animator> animators_;
    IndexedList<Animation> players_;
};

} // namespace platform
