/*
 * Drives two independent motions from the frame's delta time: a timer that steps through the
 * animator states in a loop, and an angle that carries the object round a circle. Start prepares
 * the centre, angle and timer that Update then advances. Either part is skipped when its fields
 * rule it out, so a performer can walk without an animator or act while standing still.
 */
#include "menus/ShowcasePerformer.h"

#include <cmath>

#include "platform/anim/animator.h"
#include "platform/core/det_math.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

void ShowcasePerformer::Describe(TypeBuilder<ShowcasePerformer>& t) {
    t.Field("states", &ShowcasePerformer::states)
        .Field("stateSeconds", &ShowcasePerformer::stateSeconds)
        .Field("walkRadius", &ShowcasePerformer::walkRadius)
        .Field("walkSpeed", &ShowcasePerformer::walkSpeed)
        .Field("clearBools", &ShowcasePerformer::clearBools);
}

void ShowcasePerformer::Start() {
    animator_ = Object().GetComponent<Animator>();
    if (animator_)
        for (const std::string& b : clearBools) animator_->SetBool(b, false);
    const Transform& t = Object().GetTransform();
    centre_ = t.Position();
    // Start on the circle, behind the centre, so the first step goes round it.
    if (walkRadius > 0) centre_ = centre_ + Vec3{0, 0, walkRadius};
    // At pi the offset is (0, 0, -walkRadius), which cancels the shift of the centre, so the walk
    // begins where the object was placed.
    angle_ = kPi;
    clock_ = stateSeconds; // the first state at once
}

void ShowcasePerformer::Update() {
    const float dt = GetWorld().GetClock().DeltaTime();
    if (animator_ && !states.empty() && stateSeconds > 0) {
        clock_ += dt;
        if (clock_ >= stateSeconds) {
            // Time past the limit is dropped, so at most one state starts per frame.
            clock_ = 0;
            animator_->Play(states[next_ % states.size()]);
            next_ = (next_ + 1) % states.size();
        }
    }
    if (walkRadius > 0 && walkSpeed != 0) {
        // Speed over radius gives radians per second: 1.4 units per second on a radius of 2 turns
        // 0.7.
        angle_ += walkSpeed / walkRadius * dt;
        Transform& t = Object().GetTransform();
        const Vec3 offset{detmath::Sin(angle_) * walkRadius, 0, detmath::Cos(angle_) * walkRadius};
        t.SetPosition(centre_ + offset);
        // Going round clockwise seen from above: the way ahead is the circle's tangent.
        const Vec3 ahead{detmath::Cos(angle_), 0, -detmath::Sin(angle_)};
        t.SetRotation(Quat::LookRotation(walkSpeed > 0 ? ahead : -ahead));
    }
}

VELMORA_REGISTER_COMPONENT(ShowcasePerformer)

} // namespace game
