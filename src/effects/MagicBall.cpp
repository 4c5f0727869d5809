/*
 * Flies the ball along half a sine wave above a pose saved in Awake. StartAnimation resets the
 * clock and raises the flying flag; Update advances the clock and works out position and scale
 * afresh from the saved pose, so no drift builds up.
 */
#include "effects/MagicBall.h"

#include <cmath>

#include "platform/core/clock.h"
#include "platform/core/det_math.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/particle_system.h"

namespace game {

using namespace platform;

void MagicBall::Describe(TypeBuilder<MagicBall>& t) {
    t.Field("height", &MagicBall::height)
        .Field("duration", &MagicBall::duration)
        .Field("swell", &MagicBall::swell)
        .Field("spinSpeed", &MagicBall::spinSpeed)
        .Method("StartAnimation", &MagicBall::StartAnimation);
}

void MagicBall::Awake() {
    restPosition_ = GetTransform().LocalPosition();
    restScale_ = GetTransform().LocalScale();
}

void MagicBall::StartAnimation() {
    elapsed_ = 0;
    flying_ = true;
    if (ParticleSystem* p = Object().GetComponent<ParticleSystem>()) p->Play();
}

void MagicBall::Update() {
    if (!flying_) return;
    Transform& tr = GetTransform();
    elapsed_ += Time().DeltaTime();
    // Tested before the division below, so a duration of 0 or less ends the flight on its first
    // update. The spin is not undone: the ball keeps its last rotation.
    if (duration <= 0 || elapsed_ >= duration) {
        flying_ = false;
        tr.SetLocalPosition(restPosition_);
        tr.SetLocalScale(restScale_);
        return;
    }
    // With the default fields, 1.5 s into the flight arc is 1: the ball is 1.5 units up.
    const float arc = detmath::Sin(kPi * elapsed_ / duration); // 0 at both ends, 1 at the top
    tr.SetLocalPosition(restPosition_ + Vec3::Up() * (height * arc));
    tr.SetLocalScale(restScale_ * (1 + swell * arc));
    tr.Rotate(Vec3::Up(), spinSpeed * Time().DeltaTime(), Space::Self);
}

VELMORA_REGISTER_COMPONENT(MagicBall)

} // namespace game
