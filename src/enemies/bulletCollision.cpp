#include "enemies/bulletCollision.h"

#include <vector>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/reflect/type_registry.h"
#include "platform/reflect/value.h"

namespace game {

using namespace platform;

void bulletCollision::Describe(TypeBuilder<bulletCollision>& t) { t.Field("arrowOwner", &bulletCollision::arrowOwner); }

void bulletCollision::Start() { GetWorld().Destroy(&Object(), kLifetime); }

void bulletCollision::Update() {
    if (spent_) return;
    Transform& me = GetTransform();
    const Vec3 from = me.Position();
    const Vec3 forward = me.Forward();
    // What the step passes through this frame, nearest first (the trigger events only
    // see where the bullet ends up, 10 units on).
    static thread_local std::vector<RaycastHit> hits;
    RaycastAll(GetWorld(),
               RaycastOptions{.origin = from, .direction = forward, .maxDistance = kStep,
                              .layerMask = LayerMask::kEverything, .hitTriggers = true},
               hits);
    for (const RaycastHit& h : hits) {
        if (!h.object || h.object == &Object() || h.object->GetTransform().IsChildOf(GetTransform())) continue;
        Hit(*h.object);
        if (spent_) return;
    }
    me.Translate(Vec3::Forward() * kStep, Space::Self);
}

void bulletCollision::OnTriggerEnter(Collider& other) {
    if (!spent_) Hit(other.Object());
}

void bulletCollision::Hit(GameObject& other) {
    if ((other.Tag() != "Player" && other.Tag() != "Knight") || &other == arrowOwner.Get()) return;
    // The camera rig's shake, reached by its game-wide name (scenes without the rig shake nothing).
    if (StaticInfo* shake = FindStatic("CameraShake.Shakeduration")) SetStaticValue(*shake, Value(0.1f));
    spent_ = true;
    GetWorld().Destroy(&Object());
}

VELMORA_REGISTER_COMPONENT(bulletCollision)

} // namespace game
