/*
 * Turns the health value that others lower into what the player sees, and into the end of the
 * level. Update compares Life every frame and starts two timed routines: counterdown, which ends a
 * flash of the overlay, and levelFail, which stops time and opens the dialog. The statics counterx
 * and mycounter decide together when a flash may begin.
 */
#include "player/PlayerHealthSystem.h"

#include <limits>

#include "level/GameDialogs.h"
#include "level/TimeController.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/image.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

float PlayerHealthSystem::bloodLife = 1;
bool PlayerHealthSystem::counterx = true;
bool PlayerHealthSystem::mycounter = false;

void PlayerHealthSystem::Describe(TypeBuilder<PlayerHealthSystem>& t) {
    t.Field("greenBar", &PlayerHealthSystem::greenBar)
        .Field("bloodBar", &PlayerHealthSystem::bloodBar)
        .Field("attackTag", &PlayerHealthSystem::attackTag)
        .Field("bloodscreen", &PlayerHealthSystem::bloodscreen)
        .Field("hurtSound", &PlayerHealthSystem::hurtSound)
        .Field("Life", &PlayerHealthSystem::Life)
        .Field("currentTarget", &PlayerHealthSystem::currentTarget)
        .Field("gameManager", &PlayerHealthSystem::gameManager)
        .Method("findCurrentTarget", &PlayerHealthSystem::findCurrentTarget)
        .Method("counterdown", &PlayerHealthSystem::counterdown)
        .Method("levelFail", &PlayerHealthSystem::levelFail)
        .Static("bloodLife", &PlayerHealthSystem::bloodLife)
        .Static("counterx", &PlayerHealthSystem::counterx)
        .Static("mycounter", &PlayerHealthSystem::mycounter);
}

void PlayerHealthSystem::OnEnable() { LOG_INFO("script was enabled"); }

void PlayerHealthSystem::Start() {
    // Statics outlive the component. Without this reset a new level could begin with the bloodLife
    // of a lost one, at which PlayerDeath would remove the character at once, or with counterx
    // left false by a countdown that never finished.
    bloodLife = 1;
    counterx = true;
    mycounter = false;
    findCurrentTarget();
    if (Image* bar = greenBar.Get())
        bar->fillAmount = Life;
    else
        SetUpFault(*this, "greenBar", "is not set; the health bar does not show");
    gameManager = ObjectRef(GetWorld().Find("GameManager"));
}

void PlayerHealthSystem::Update() {
    if (Life != 1.0f) {
        if (Image* bar = greenBar.Get()) bar->fillAmount = Life;
        if (counterx && mycounter && !TimeController::islevelover) {
            SetActive(bloodscreen, true);
            if (AudioSource* ouch = hurtSound.Get()) ouch->Play();
            // Both flags drop before the countdown starts, so the following frames do not start a
            // second one.
            counterx = false;
            mycounter = false;
            StartRoutine(counterdown(), "counterdown");
        }
    }
    if (Life <= 0) {
        // Holds Life at 0, so a hit that takes it from 0.1 to -0.2 leaves no debt below zero.
        Life = 0;
        // This holds every frame from now on: one ending routine waits at a time. The first
        // stops time and opens the dialog; the next then waits on frozen time, and no more
        // pile up behind it.
        StartRoutineOnce("levelFail", [this] { return levelFail(); });
    }
}

void PlayerHealthSystem::findCurrentTarget() {
    World& w = GetWorld();
    const World::TaggedView found = w.Tagged(attackTag);
    Targets.clear();
    Targets.reserve(found.size());
    const Vec3 me = GetTransform().Position();
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < found.size(); ++i) {
        Targets.emplace_back(found.objects[i]);
        const float d = Distance(found.positions[i], me);
        if (d >= best) continue;
        best = d;
        GameObject* current = currentTarget.Get();
        // A target within 52 units is kept even when a nearer one turns up. With no target yet and
        // objects found at 60, 50 and 10, the first is taken, gives way to the second for being
        // too far, and the second then stays.
        if (!current || Distance(current->GetTransform().Position(), me) > kKeepRadius)
            currentTarget = ObjectRef(found.objects[i]);
    }
}

Routine PlayerHealthSystem::counterdown() {
    co_await WaitSeconds(1);
    SetActive(bloodscreen, false);
    co_await WaitSeconds(1);
    // Flashing is allowed again 2 s after the flash began. A mycounter raised during the wait, say
    // at 1.5 s, is cleared here too, so the next flash needs it raised afresh.
    counterx = true;
    mycounter = false;
}

Routine PlayerHealthSystem::levelFail() {
    GameObject* camera = GetWorld().FindWithTag("MainCamera2");
    GameDialogs* dialogs = camera ? camera->GetComponent<GameDialogs>() : nullptr;
    // Time is still running at this exit, so Update starts another attempt while Life stays at 0.
    if (!dialogs) {
        SetUpFault(*this, "MainCamera2", "no object tagged 'MainCamera2' carries GameDialogs; the level cannot fail");
        co_return;
    }
    SetActive(dialogs->heathBar, false);
    SetActive(dialogs->btn_Shoot, false);
    // Must come before the time scale is set to 0; a wait begun after that would not end.
    co_await WaitSeconds(0.1f);
    MutableTime().SetTimeScale(0);
    // The dialog may have gone with its scene while we waited.
    camera = GetWorld().FindWithTag("MainCamera2");
    dialogs = camera ? camera->GetComponent<GameDialogs>() : nullptr;
    if (dialogs) dialogs->Dia_Failed("");
}

VELMORA_REGISTER_COMPONENT(PlayerHealthSystem)

} // namespace game
