/*
 * On a hit by a "Bullet", schedules the removal of its own object, not the bullet's.
 */
#include "enemies/CollisionDetection.h"

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/reflect/type_registry.h"

namespace game {

void CollisionDetection::Describe(platform::TypeBuilder<CollisionDetection>&) {}

void CollisionDetection::OnCollisionEnter(const platform::Collision& collision) {
    // Falls back to the collision's object when there is no collider; with neither, the hit is
    // ignored.
    const platform::GameObject* other = collision.collider ? &collision.collider->Object() : collision.object.Get();
    if (other && other->Tag() == "Bullet") GetWorld().Destroy(&Object(), kDelay);
}

VELMORA_REGISTER_COMPONENT(CollisionDetection)

} // namespace game
