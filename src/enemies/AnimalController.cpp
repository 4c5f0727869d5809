/*
 * TakeHit just lowers lives; Update notices the change by comparing with the count it saw last
 * frame, and from that starts the flash or handles death. Several hits within one frame therefore
 * give a single flash, and a hit from 10 to 0 goes straight to death without one.
 */
#include "enemies/AnimalController.h"

#include "enemies/Remains.h"
#include "level/TimeController.h"
#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/reflect/type_registry.h"
#include "player/PlayerHealthSystem.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void AnimalController::Describe(TypeBuilder<AnimalController>& t) {
    t.Field("lives", &AnimalController::lives)
        .Field("dieEffect", &AnimalController::dieEffect)
        .Method("TakeHit", &AnimalController::TakeHit);
}

void AnimalController::Start() {
    std::vector<MeshRenderer*> meshes;
    Object().GetComponentsInChildren<MeshRenderer>(meshes, true);
    for (MeshRenderer* m : meshes) bodies_.emplace_back(m);
    seenLives_ = lives;
}

Routine AnimalController::HitFlash() {
    for (auto& b : bodies_)
        if (MeshRenderer* m = b.Get()) m->SetColor({1, 0.25f, 0.2f, 1});
    co_await WaitSeconds(kHitFlashSeconds);
    for (auto& b : bodies_)
        if (MeshRenderer* m = b.Get()) m->ClearTint();
}

void AnimalController::Update() {
    if (lives < seenLives_ && lives > 0 && !bodies_.empty()) {
        // Ends a flash still running, whose ClearTint would otherwise cut the new one short.
        StopRoutine("HitFlash");
        StartRoutine(HitFlash(), "HitFlash");
    }
    seenLives_ = lives;
    if (lives > 0 || dead_) return;
    // Set before the rewards so that the kill and the blood are counted once, even if Update runs
    // again before the object is gone.
    dead_ = true;
    ++TimeController::animalCounter;
    PlayerHealthSystem::bloodLife += kBloodRefill;
    World& w = GetWorld();
    GameObject* manager = w.Find("GameManager");
    if (!manager) SetUpFault(*this, "GameManager", "the scene has no object named 'GameManager'; the effect is left loose");
    if (GameObject* effect = dieEffect.Get()) {
        const Transform& me = GetTransform();
        if (GameObject* left = w.Instantiate(*effect, me.Position(), me.Rotation(), manager ? &manager->GetTransform() : nullptr))
            PlayDeathPose(*left);
    }
    w.Destroy(&Object());
}

VELMORA_REGISTER_COMPONENT(AnimalController)

} // namespace game
