/*
 * Keeps two lists of enabled components, animators and clip players, and advances their entries
 * with the frame's delta time, animators first. Components join and leave through Add and Remove.
 * Install also scans the world, because components enabled before it ran found no system to join.
 */
#include "platform/anim/anim_system.h"

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/core/invariant.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace platform {

AnimSystem::AnimSystem() {
    animators_.Reserve(256);
    players_.Reserve(32);
}

AnimSystem::~AnimSystem() {
    if (world_) Uninstall(*world_);
}

AnimSystem* AnimSystem::Of(const World& world) { return world.GetSystem<AnimSystem>(); }

void AnimSystem::Install(World& world) {
    if (world_) {
        VELMORA_INVARIANT(false, "anim: the animation system is already installed in a world; second install ignored");
        return;
    }
    world_ = &world;
    world.AddSystem(*this);
    world.ForEachLiveComponent([this](Component& c) {
        if (auto* a = dynamic_cast<Animator*>(&c)) Add(*a);
        else if (auto* p = dynamic_cast<Animation*>(&c)) Add(*p);
    });
}

void AnimSystem::Uninstall(World& world) {
    // A world this system is not installed in is ignored, which also makes a second Uninstall do
    // nothing.
    if (world_ != &world) return;
    world.RemoveSystem(*this);
    world_ = nullptr;
    // The lists hold plain pointers, so none may stay behind once the world is let go.
    animators_.Clear();
    players_.Clear();
}

void AnimSystem::Add(Animator& a) { animators_.Add(a, a.animSlot); }
void AnimSystem::Remove(Animator& a) { animators_.Remove(a, a.animSlot); }
void AnimSystem::Add(Animation& a) { players_.Add(a, a.animSlot); }
void AnimSystem::Remove(Animation& a) { players_.Remove(a, a.animSlot); }

void AnimSystem::Step(float seconds) {
    // Advancing calls no game code, so the lists cannot change under the loops.
    for (Animator* a : animators_) a->Advance(seconds);
    for (Animation* p : players_) p->Advance(seconds);
}

void AnimSystem::Advance(World& world) { Step(world.GetClock().DeltaTime()); }

} // namespace platform
