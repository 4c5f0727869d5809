/*
 * Ties a collider component to its world's physics system: enabling looks the system up and adds
 * the collider, while disabling and destroying go through the system held in its link. It also
 * finds the rigid body that moves the collider.
 */
#include "platform/physics/collider.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/type_registry.h"

namespace platform {

void Collider::Describe(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
}

namespace {
// Collider is abstract, so its fields are measured on a box; every shape shares
// the base's layout. Scenes cannot add a bare "Collider" (it has no shape).
bool RegisterColliderBase() {
    ComponentType& type = TypeOf<Collider>();
    detail::RegisterType(type, "Collider");
    BoxCollider prototype;
    TypeBuilder<Collider> builder(type, prototype);
    Collider::Describe(builder);
    return true;
}
// Exists for its initialiser, which runs the registration during static initialisation.
[[maybe_unused]] const bool registered = RegisterColliderBase();
} // namespace

Rigidbody* Collider::AttachedRigidbody() const {
    const ComponentType& rigidbody = TypeOf<Rigidbody>();
    // Starts at the object itself, so the nearest usable body wins over one on a parent. A
    // disabled body, or one about to be destroyed, is passed over and the climb goes on.
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        for (Component* c : t->Owner().Components())
            if (c->Type().IsA(rigidbody) && c->IsActiveAndEnabled() && !c->DestroyRequested())
                return static_cast<Rigidbody*>(c);
    return nullptr;
}

int Collider::Layer() const { return Object().Layer(); }

bool Collider::InSimulation() const {
    return link_.state == ColliderLink::State::Built && link_.active.Listed();
}

void Collider::OnEnable() {
    if (PhysicsSystem* physics = PhysicsSystem::Of(GetWorld())) physics->Add(*this);
}

void Collider::OnDisable() {
    // The link's system is null by default and after Reset, so a collider without one skips the
    // call.
    if (link_.system) link_.system->Remove(*this);
}

void Collider::OnDestroy() {
    if (link_.system) link_.system->Forget(*this);
}

} // namespace platform
