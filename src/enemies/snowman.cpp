/*
 * Runs a two-state creature whose state is the string behaviour, mirrored into the Animator's
 * bool. Start finds the Animator and renderer; Update then measures visibility and distance, turns
 * toward the target and switches state. A trigger contact while not hidden can end in explode,
 * which replaces the object with an explosion.
 */
#include "enemies/snowman.h"

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/renderer.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

namespace {
const NameId kHidden = InternName("hidden");

// Normalised linear interpolation, along the shorter way round.
Quat Nlerp(Quat a, Quat b, float t) {
    // q and -q are the same rotation; a negative dot means b is given by its far twin, so its sign
    // is flipped to avoid the long turn.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    const float s = dot < 0 ? -1.0f : 1.0f;
    return Normalize(Quat{a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t, a.z + (s * b.z - a.z) * t,
                          a.w + (s * b.w - a.w) * t});
}
} // namespace

void snowman::Describe(TypeBuilder<snowman>& t) {
    t.Field("targetObj", &snowman::targetObj)
        .Field("seeDistance", &snowman::seeDistance)
        .Field("exploderObj", &snowman::exploderObj)
        .Field("behaviour", &snowman::behaviour)
        .Field("n", &snowman::n)
        .Field("isVisible", &snowman::isVisible)
        .Method("faceTarget", &snowman::faceTarget)
        .Method("explode", &snowman::ExplodeByName)
        .Method("reset", &snowman::reset);
}

void snowman::Start() {
    anim = Object().GetComponentInChildren<Animator>(true);
    renderer_ = Object().GetComponentInChildren<Renderer>(true);
    if (!anim) SetUpFault(*this, "anim", "the snowman has no Animator; it does not show or hide");
    if (!renderer_) SetUpFault(*this, "renderer", "the snowman has no renderer; it is never seen and stays hidden");
}

void snowman::SetHidden(bool hidden) {
    if (Animator* a = anim.Get()) a->SetBool(kHidden, hidden);
}

void snowman::Update() {
    const Renderer* r = renderer_.Get();
    isVisible = r && r->IsVisible();
    GameObject* target = targetObj.Get();
    if (!target) {
        SetUpFault(*this, "targetObj", "is not set; the snowman watches nothing");
        return;
    }
    n = Distance(target->GetTransform().Position(), GetTransform().Position());
    faceTarget();
    // The gap between the two conditions stops flicker at the border: with seeDistance 60, a
    // snowman shown at 50 stays idle at 70 until it leaves the view.
    if (behaviour == "hidden" && isVisible && n <= seeDistance) {
        behaviour = "idle";
        SetHidden(false);
    } else if (behaviour == "idle" && !isVisible && n > seeDistance) {
        behaviour = "hidden";
        SetHidden(true);
    }
}

void snowman::faceTarget() {
    GameObject* target = targetObj.Get();
    if (!target) return;
    Transform& me = GetTransform();
    const Quat before = me.Rotation();
    const Vec3 to = target->GetTransform().Position() - me.Position();
    // A target at the same spot gives no direction to look along.
    if (LengthSquared(to) < 1e-12f) return;
    const Quat look = Quat::LookRotation(to);
    // A 0.02 s frame closes 0.1 of the gap; from 0.2 s on, the cap of 1 prevents turning past the
    // target.
    const Quat blended = Nlerp(before, look, std::min(Time().DeltaTime() * kTurnRate, 1.0f));
    // Only the yaw is kept, so a higher or lower target does not tilt the snowman.
    me.SetRotation(Quat::Euler({0, blended.EulerAngles().y, 0}));
}

void snowman::OnTriggerEnter(Collider& other) {
    if (behaviour != "hidden" && other.Object().Name() == "colSuspension") explode(other.GetTransform().Position());
}

// The contact position is ignored: the explosion takes the snowman's own position and rotation,
// read before the removal is requested.
void snowman::explode(Vec3) {
    Object().SetActive(false);
    const Transform& me = GetTransform();
    if (GameObject* boom = exploderObj.Get())
        GetWorld().Instantiate(*boom, me.Position(), me.Rotation());
    else
        SetUpFault(*this, "exploderObj", "is not set; the snowman vanishes without an explosion");
    // An exploded snowman stays gone: it is not put back 5 s later.
    GetWorld().Destroy(&Object());
}

void snowman::reset() {
    Object().SetActive(true);
    behaviour = "hidden";
    // Update touches the Animator's bool only on a state change, so it must be set here along with
    // behaviour.
    SetHidden(true);
    if (Animator* a = anim.Get()) a->Play("snowman_hide");
}

VELMORA_REGISTER_COMPONENT(snowman)

} // namespace game
