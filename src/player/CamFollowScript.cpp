/*
 * Starts a looping path tween once and leaves the position to it; each frame then turns the object
 * part of the way towards the target from wherever it stands.
 */
#include "player/CamFollowScript.h"

#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/tween/tween.h"

namespace game {

using namespace platform;

void CamFollowScript::Describe(TypeBuilder<CamFollowScript>& t) { t.Field("target", &CamFollowScript::target); }

void CamFollowScript::Start() {
    Tween::MoveTo(&Object(), {.path = "camFollow", .time = 200.0f, .loop = TweenLoop::Loop});
}

void CamFollowScript::Update() {
    GameObject* t = target.Get();
    if (!t) return;
    Transform& me = GetTransform();
    const Vec3 look = t->GetTransform().Position() - me.Position();
    if (Dot(look, look) < 1e-12f) return; // standing on the target: no way to face
    // Covers a share of the remaining turn: 0.04 of it in a 0.02 s frame. The clamp caps the share
    // at the whole turn once a frame lasts half a second or more.
    me.SetRotation(Slerp(me.Rotation(), Quat::LookRotation(look), Clamp01(2.0f * Time().DeltaTime())));
}

VELMORA_REGISTER_COMPONENT(CamFollowScript)

} // namespace game
