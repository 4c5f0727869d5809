/*
 * Plays a story level's opening as routines that run side by side: a timed briefing and, for three
 * level numbers, a scripted model swap. The skip button and the timed briefing meet in the static
 * isSkipped, which skip() raises and levelStart() reads once, after its wait. Where Md2 is scaled
 * in, the tween calls enableMission by name when it ends, so the registered method name and the
 * string must stay equal.
 */
#include "level/LevelStart.h"

#include "level/Missions.h"
#include "level/TimeController.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/tween/tween.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

bool LevelStart::isSkipped = false;

void LevelStart::Describe(TypeBuilder<LevelStart>& t) {
    t.Field("Md", &LevelStart::Md)
        .Field("Md2", &LevelStart::Md2)
        .Field("btn_skip", &LevelStart::btn_skip)
        .Field("man", &LevelStart::man)
        .Field("boy", &LevelStart::boy)
        .Field("wolf", &LevelStart::wolf)
        .Field("newMaterial", &LevelStart::newMaterial)
        .Field("levelStartTime", &LevelStart::levelStartTime)
        .Field("levelNum", &LevelStart::levelNum)
        .Method("skip", &LevelStart::skip)
        .Method("enableMission", &LevelStart::enableMission)
        .Method("levelStart", &LevelStart::levelStart)
        .Method("level6Video", &LevelStart::level6Video)
        .Method("level13Video", &LevelStart::level13Video)
        .Method("level15Video", &LevelStart::level15Video)
        .Static("isSkipped", &LevelStart::isSkipped);
}

void LevelStart::Start() {
    // The flag is static and outlives the level: left true by an earlier skip, it would make
    // levelStart() return without a briefing.
    isSkipped = false;
    if (levelNum == 6) StartRoutine(level6Video(), "level6Video");
    if (levelNum == 13) StartRoutine(level13Video(), "level13Video");
    if (levelNum == 15) StartRoutine(level15Video(), "level15Video");
    StartRoutine(levelStart(), "levelStart");
}

Routine LevelStart::levelStart() {
    co_await WaitSeconds(levelStartTime);
    // After a skip the panel is already coming in, so leaving here avoids a second tween and also
    // keeps the timer from being switched off below.
    if (isSkipped) co_return;
    SetActive(btn_skip, false);
    if (levelNum == 1) {
        if (Required(Md, *this, "Md"))
            Tween::MoveTo(Md, {.x = 0.0f, .space = Space::Self, .time = 1.5f, .easing = Ease::EaseOutBounce});
    } else if (Required(Md2, *this, "Md2")) {
        Tween::ScaleTo(Md2, {.x = 1.0f, .y = 1.0f, .time = 1.0f, .easing = Ease::Spring,
                             .onComplete = "enableMission", .onCompleteTarget = ObjectRef(&Object())});
    }
    // Counted from the start of the tween, not its end: with levelStartTime 2 the timer goes off
    // at 2.5 s, while Md2 is still scaling until 3 s.
    co_await WaitSeconds(0.5f);
    GameObject* main = GetWorld().FindWithTag("MainCamera");
    TimeController* timer = main ? main->GetComponent<TimeController>() : nullptr;
    if (timer)
        timer->SetEnabled(false);
    else
        SetUpFault(*this, "MainCamera", "(the object tagged so) carries no TimeController; the timer runs on");
}

void LevelStart::skip() {
    SetActive(btn_skip, false);
    // Before 6.5 s this leaves the boy in place and the wolf's materials as they were; later there
    // is nothing left to stop. The routines of levels 13 and 15 run on.
    StopRoutine("level6Video");
    isSkipped = true;
    if (Required(Md2, *this, "Md2"))
        Tween::ScaleTo(Md2, {.x = 1.0f, .y = 1.0f, .time = 0.5f, .easing = Ease::Spring,
                             .onComplete = "enableMission", .onCompleteTarget = ObjectRef(&Object())});
}

Routine LevelStart::enableMission() {
    co_await WaitSeconds(0);
    GameObject* panel = Required(Md2, *this, "Md2");
    Missions* missions = panel ? panel->GetComponentInChildren<Missions>(true) : nullptr;
    if (missions)
        missions->SetEnabled(true);
    else if (panel)
        SetUpFault(*this, "Md2", "carries no Missions in its hierarchy; the briefing shows no text");
}

// Both references are resolved before anything changes, so a missing one leaves the scene as it
// was. The copy gets the old object's position and rotation but not its scale, and these are read
// before that object is destroyed.
void LevelStart::ReplaceModel(ObjectRef model, const char* modelField, ObjectRef place, const char* placeField) {
    GameObject* original = Required(model, *this, modelField);
    GameObject* old = Required(place, *this, placeField);
    if (!original || !old) return;
    const Transform& at = old->GetTransform();
    GetWorld().Instantiate(*original, at.Position(), at.Rotation());
    GetWorld().Destroy(old);
}

Routine LevelStart::level6Video() {
    co_await WaitSeconds(6.5f);
    ReplaceModel(man, "man", boy, "boy");
    GameObject* w = Required(wolf, *this, "wolf");
    // Child indices start at 0, so 4 is the fifth child.
    Transform* body = w ? w->GetTransform().GetChild(4) : nullptr;
    SkinnedMeshRenderer* mesh = body ? body->Owner().GetComponent<SkinnedMeshRenderer>() : nullptr;
    if (mesh)
        mesh->SetMaterials(newMaterial);
    else if (w)
        SetUpFault(*this, "wolf", "has no skinned mesh on its fifth child; its materials stay");
}

Routine LevelStart::level13Video() {
    co_await WaitSeconds(5);
    ReplaceModel(boy, "boy", man, "man");
}

Routine LevelStart::level15Video() {
    co_await WaitSeconds(2);
    // The camera message goes out at 2 s and the swap follows at 5 s; without a tagged camera only
    // the message is dropped.
    if (GameObject* main = GetWorld().FindWithTag("MainCamera")) SendMessageUpwards(*main, "SetTar6");
    co_await WaitSeconds(3);
    ReplaceModel(boy, "boy", man, "man");
}

VELMORA_REGISTER_COMPONENT(LevelStart)

} // namespace game
