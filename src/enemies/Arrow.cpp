/*
 * Launch gives a single push and physics carries the arrow from there, until a trigger contact
 * pins or removes it. The timed removal set in Start also covers arrows that have stuck.
 */
#include "enemies/Arrow.h"

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void Arrow::Describe(TypeBuilder<Arrow>& t) { t.Field("arrowOwner", &Arrow::arrowOwner); }

void Arrow::Start() { GetWorld().Destroy(&Object(), kLifetime); }

void Arrow::OnTriggerEnter(Collider& other) {
    GameObject& o = other.Object();
    if ((o.Tag() == "Enemy" || o.Tag() == "Knight") && &o != arrowOwner.Get()) {
        if (Rigidbody* rb = Object().GetComponent<Rigidbody>()) {
            // Without this the simulation would go on driving the body instead of letting it
            // follow its new parent.
            rb->SetVelocity({});
            rb->isKinematic = true;
        }
        GetTransform().SetParent(&o.GetTransform(), true);
    } else if (o.Tag() == "Battle ground") {
        GetWorld().Destroy(&Object());
    }
}

float Arrow::Launch(GameObject& arrow, const Transform& shooter, Vec3 target, float forwardPerUnit) {
    const Vec3 from = shooter.Position();
    const float d = Distance(from, target);
    // The shooter's rotation gives the direction, so it must already face the target. For a target
    // 8 ahead and 6 up, d is 10 and the upward force 120 + 270 = 390.
    const Vec3 local{0, d * 12.0f + (target.y - from.y) * 45.0f, d * forwardPerUnit};
    if (Rigidbody* rb = arrow.GetComponent<Rigidbody>())
        rb->AddForce(shooter.Rotation() * local, ForceMode::Force);
    else
        LOG_WARN("'%s' has no Rigidbody: the arrow cannot be launched", arrow.Path().c_str());
    return d;
}

VELMORA_REGISTER_COMPONENT(Arrow)

} // namespace game
