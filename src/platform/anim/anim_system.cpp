#include "platform/anim/anim_system.h"

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/core/invariant.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace platform {

AnimSystem::AnimSystem() {
    animators_.reserve(256);
    players_.reserve(32);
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
    if (world_ != &world) return;
    world.RemoveSystem(*this);
    world_ = nullptr;
    for (Animator* a : animators_) a->animSlot.index_ = -1;
    for (Animation* p : players_) p->animSlot.index_ = -1;
    animators_.clear();
    players_.clear();
}

template <class T>
void AnimSystem::AddTo(std::vector<T*>& list, T& c) {
    if (c.animSlot.index_ >= 0) return;
    c.animSlot.index_ = static_cast<int32_t>(list.size());
    list.push_back(&c);
}

template <class T>
void AnimSystem::RemoveFrom(std::vector<T*>& list, T& c) {
    const int32_t i = c.animSlot.index_;
    if (i < 0 || static_cast<size_t>(i) >= list.size() || list[i] != &c) return;
    list[i] = list.back();
    list[i]->animSlot.index_ = i;
    list.pop_back();
    c.animSlot.index_ = -1;
}

void AnimSystem::Add(Animator& a) { AddTo(animators_, a); }
void AnimSystem::Remove(Animator& a) { RemoveFrom(animators_, a); }
void AnimSystem::Add(Animation& a) { AddTo(players_, a); }
void AnimSystem::Remove(Animation& a) { RemoveFrom(players_, a); }

void AnimSystem::Step(float seconds) {
    // Advancing calls no game code, so the lists cannot change under the loops.
    for (Animator* a : animators_) a->Advance(seconds);
    for (Animation* p : players_) p->Advance(seconds);
}

void AnimSystem::Advance(World& world) { Step(world.GetClock().DeltaTime()); }

} // namespace platform
