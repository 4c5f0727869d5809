/*
 * Follows the player's health and changes the character's body to match. Start looks up the
 * manager object once; Update then reads PlayerHealthSystem from it each frame, recolours the body
 * while health is low, and on death spawns the effects and destroys its own object. Health is only
 * read here, through Life and the static bloodLife.
 */
#include "player/PlayerDeath.h"

#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "player/PlayerHealthSystem.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void PlayerDeath::Describe(TypeBuilder<PlayerDeath>& t) {
    t.Field("dieEffect", &PlayerDeath::dieEffect)
        .Field("blood", &PlayerDeath::blood)
        .Field("simpleBoy", &PlayerDeath::simpleBoy)
        .Field("wolfBoy", &PlayerDeath::wolfBoy)
        .Field("wolf", &PlayerDeath::wolf)
        .Field("newMaterials", &PlayerDeath::newMaterials)
        .Field("materials", &PlayerDeath::materials);
}

void PlayerDeath::Start() { gameManager = ObjectRef(GetWorld().Find("GameManager")); }

void PlayerDeath::Recolour(size_t child, const char* flag) {
    Transform* c = GetTransform().GetChild(child);
    // The child's own mesh comes first, and the search below it runs only when the child has none.
    // A child index that does not exist ends in the same fault message as a missing mesh.
    SkinnedMeshRenderer* body = c ? c->Owner().GetComponent<SkinnedMeshRenderer>() : nullptr;
    if (!body && c) body = c->Owner().GetComponentInChildren<SkinnedMeshRenderer>();
    if (!body) {
        SetUpFault(*this, flag, "is set but the character has no skinned body mesh at that child; it keeps its look");
        return;
    }
    body->SetMaterials(newMaterials);
}

void PlayerDeath::Update() {
    GameObject* manager = gameManager.Get();
    PlayerHealthSystem* health = manager ? manager->GetComponent<PlayerHealthSystem>() : nullptr;
    if (!health) {
        SetUpFault(*this, "gameManager", "no object named 'GameManager' carries PlayerHealthSystem");
        return;
    }
    const float life = health->Life;
    if (life <= kLowHealth) {
        if (simpleBoy) Recolour(0, "simpleBoy");
        if (wolfBoy) Recolour(1, "wolfBoy");
        if (wolf) Recolour(5, "wolf");
    }
    // Either measure alone is enough: a Life of 0.4 with bloodLife at 0 also ends the character.
    if (life <= 0 || PlayerHealthSystem::bloodLife <= 0) {
        World& w = GetWorld();
        Transform& me = GetTransform();
        GameObject* keeper = w.Find("GameManager");
        // The effects hang under the manager because Destroy below takes this object and its
        // children with it.
        Transform* under = keeper ? &keeper->GetTransform() : nullptr;
        if (GameObject* effect = dieEffect.Get())
            w.Instantiate(*effect, me.Position(), me.Rotation(), under);
        else
            SetUpFault(*this, "dieEffect", "is not set; the character vanishes without an effect");
        if (GameObject* b = blood.Get())
            w.Instantiate(*b, me.Position() + Vec3{0, 3, 0}, me.Rotation(), under);
        w.Destroy(&Object());
    }
}

VELMORA_REGISTER_COMPONENT(PlayerDeath)

} // namespace game
