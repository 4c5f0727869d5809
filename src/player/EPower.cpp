#include "player/EPower.h"

#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void EPower::Describe(TypeBuilder<EPower>& t) { t.Field("health", &EPower::health).Field("enemy", &EPower::enemy); }

void EPower::Start() {
    const GameObject* e = enemy.Get();
    if (!e) return; // usually left empty: the health then stays as it is
    // The damage receiver belongs to the enemies, built on top of the player, so it is found by name.
    const ComponentType* receiver = FindComponentType("Shooter");
    if (receiver && e->GetComponent(*receiver))
        health = 100;
    else
        SetUpFault(*this, "enemy", "carries no Shooter to take the rifle's hits; health is not set");
}

VELMORA_REGISTER_COMPONENT(EPower)

} // namespace game
