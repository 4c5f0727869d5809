/*
 * Runs the change between fists and rifle, and the triggers that hand out items or end the level.
 * A change has two halves: PickRifle or Holster swaps controls and starts an animation, then
 * Update sees that animation state and starts the timed routine that moves the rifle. canChangeGun
 * ties them together: it turns true only at the end of the draw and false only at the end of the
 * holster, or in Start. Trigger handlers start the ending routines, which reach the success dialog
 * through an object found by tag.
 */
#include "player/PLayerFireController.h"

#include "level/GameDialogs.h"
#include "level/TimeController.h"
#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/reflect/type_registry.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "player/FightController.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

bool PLayerFireController::isRiflePicked = false;

void PLayerFireController::Describe(TypeBuilder<PLayerFireController>& t) {
    t.Field("displaymsg", &PLayerFireController::displaymsg)
        .Field("bullet", &PLayerFireController::bullet)
        .Field("ignition", &PLayerFireController::ignition)
        .Field("bulletSpawner", &PLayerFireController::bulletSpawner)
        .Field("lightOn", &PLayerFireController::lightOn)
        .Field("lightOff", &PLayerFireController::lightOff)
        .Field("rifleAnimator", &PLayerFireController::rifleAnimator)
        .Field("fightAnimator", &PLayerFireController::fightAnimator)
        .Field("headLight", &PLayerFireController::headLight)
        .Field("backRifle", &PLayerFireController::backRifle)
        .Field("handRifle", &PLayerFireController::handRifle)
        .Field("pickButton", &PLayerFireController::pickButton)
        .Field("lightButton", &PLayerFireController::lightButton)
        .Field("fightControll", &PLayerFireController::fightControll)
        .Field("ShootingControll", &PLayerFireController::ShootingControll)
        .Field("rightHand", &PLayerFireController::rightHand)
        .Field("leftHand", &PLayerFireController::leftHand)
        .Field("Foot", &PLayerFireController::Foot)
        .Field("door", &PLayerFireController::door)
        .Field("levelfinalobject", &PLayerFireController::levelfinalobject)
        .Field("chek", &PLayerFireController::chek)
        .Field("isLightOn", &PLayerFireController::isLightOn)
        .Field("canChangeGun", &PLayerFireController::canChangeGun)
        .Field("isPickedBox", &PLayerFireController::isPickedBox)
        .Field("bulletClone", &PLayerFireController::bulletClone)
        .Field("ignitionClone", &PLayerFireController::ignitionClone)
        .Method("PickRifle", &PLayerFireController::PickRifle)
        .Method("Holster", &PLayerFireController::Holster)
        .Method("Shoot", &PLayerFireController::Shoot)
        .Method("ToggleLight", &PLayerFireController::ToggleLight)
        .Method("ChangeRifle", &PLayerFireController::ChangeRifle)
        .Method("ChangeRifle2", &PLayerFireController::ChangeRifle2)
        .Method("SwitchCamera", &PLayerFireController::SwitchCamera)
        .Method("SwitchCamera2", &PLayerFireController::SwitchCamera2)
        .Method("lvlComplete", &PLayerFireController::lvlComplete)
        .Static("isRiflePicked", &PLayerFireController::isRiflePicked);
}

void PLayerFireController::Start() {
    // A static outlives the component, so a value left by an earlier level has to be cleared here.
    isRiflePicked = false;
    chek = false;
    isLightOn = false;
    canChangeGun = false;
    isPickedBox = false;
    // These names must match the ones passed to Play in PickRifle and Holster, or Update never
    // sees the state and the rifle stays where it is.
    pickState_ = InternName("Pick");
    holsterState_ = InternName("Holster");
    if (!Anim()) SetUpFault(*this, "(Animator)", "finds no Animator on the character; the rifle never changes hands");
    Required(rightHand, *this, "rightHand");
    Required(leftHand, *this, "leftHand");
    Required(Foot, *this, "Foot");
}

// Looked up afresh on each call, the character's own object first, so an Animator replaced during
// play is picked up.
Animator* PLayerFireController::Anim() {
    if (Animator* a = Object().GetComponent<Animator>()) return a;
    return Object().GetComponentInChildren<Animator>(true);
}

void PLayerFireController::Update() {
    Animator* anim = Anim();
    if (!anim) return;
    const AnimatorStateInfo state = anim->GetCurrentAnimatorStateInfo(0);
    // The state lasts many frames; chek lets each routine start once. Pick sets it and Holster
    // clears it, so the two can only alternate.
    if (state.name == pickState_ && !chek) {
        chek = true;
        StartRoutine(ChangeRifle(), "ChangeRifle");
    }
    if (state.name == holsterState_ && chek) {
        chek = false;
        StartRoutine(ChangeRifle2(), "ChangeRifle2");
    }
}

// The limbs are switched off when a change begins and on again by its routine once the rifle has
// moved. Empty references and limbs without a FightController are skipped.
void PLayerFireController::EnableLimbs(bool enabled) {
    for (ObjectRef limb : {leftHand, rightHand, Foot})
        if (GameObject* o = limb.Get())
            if (FightController* f = o->GetComponent<FightController>()) f->SetEnabled(enabled);
}

void PLayerFireController::PickRifle() {
    if (canChangeGun) return;
    EnableLimbs(false);
    // This flag goes up at the press, while canChangeGun waits for the end of ChangeRifle; code
    // that needs a rifle ready to fire must read the latter.
    isRiflePicked = true;
    if (Animator* anim = Anim()) {
        // The set is swapped before Play so that the state is started in the set that stays in
        // use.
        anim->SetAnimationSet(rifleAnimator);
        anim->Play("Pick", 0);
    }
    SetActive(fightControll, false);
    SetActive(ShootingControll, true);
}

// Times count from the frame Update sees Pick: at 0.5 s the rifle moves from back to hand and the
// limbs work again, at 1.5 s the muzzle appears and Holster is accepted.
Routine PLayerFireController::ChangeRifle() {
    co_await WaitSeconds(0.5f);
    SetActive(backRifle, false);
    SetActive(handRifle, true);
    EnableLimbs(true);
    co_await WaitSeconds(1.0f);
    SetActive(bulletSpawner, true);
    canChangeGun = true;
}

void PLayerFireController::Holster() {
    if (!canChangeGun) return;
    // The muzzle point goes at once, but canChangeGun stays true until ChangeRifle2 ends, so
    // PickRifle is refused while the rifle is being put away.
    SetActive(bulletSpawner, false);
    EnableLimbs(false);
    isRiflePicked = false;
    if (Animator* anim = Anim()) {
        anim->SetAnimationSet(fightAnimator);
        anim->Play("Holster", 0);
    }
    SetActive(fightControll, true);
    SetActive(ShootingControll, false);
}

// The reverse of the draw with the waits swapped: the rifle reaches the back at 1.0 s, and
// PickRifle is accepted again at 1.5 s.
Routine PLayerFireController::ChangeRifle2() {
    co_await WaitSeconds(1.0f);
    SetActive(backRifle, true);
    SetActive(handRifle, false);
    EnableLimbs(true);
    co_await WaitSeconds(0.5f);
    canChangeGun = false;
}

// Bullet and muzzle effect share one position and rotation. Each template is checked by itself, so
// a missing one does not stop the other; the clone fields keep only the latest shot's objects.
void PLayerFireController::Shoot() {
    GameObject* muzzle = Required(bulletSpawner, *this, "bulletSpawner");
    if (!muzzle) return;
    const Vec3 at = muzzle->GetTransform().Position();
    const Quat facing = muzzle->GetTransform().Rotation();
    if (GameObject* t = Required(bullet, *this, "bullet")) bulletClone = GetWorld().Instantiate(*t, at, facing);
    if (GameObject* t = Required(ignition, *this, "ignition")) ignitionClone = GetWorld().Instantiate(*t, at, facing);
}

void PLayerFireController::ToggleLight() {
    isLightOn = !isLightOn;
    SetActive(headLight, isLightOn);
    // The light has already changed by now, so a missing button or Image costs only the picture.
    if (GameObject* button = lightButton.Get())
        if (Image* image = button->GetComponent<Image>()) image->SetSprite(isLightOn ? lightOff : lightOn);
}

namespace {
GameDialogs* DialogsTagged(World& world, const char* tag) {
    GameObject* o = world.FindWithTag(tag);
    GameDialogs* d = o ? o->GetComponent<GameDialogs>() : nullptr;
    // Null is a normal answer here, so callers must test it before opening a dialog.
    if (!d) LOG_WARN("PLayerFireController: no GameDialogs on an object tagged '%s'; the level cannot end here", tag);
    return d;
}
} // namespace

void PLayerFireController::OnTriggerEnter(Collider& other) {
    GameObject& o = other.Object();
    if (o.CompareTag("Gun")) {
        GetWorld().Destroy(&o);
        SetActive(backRifle, true);
        // Touching the gun only offers the rifle on the back; the draw waits for PickRifle.
        SetActive(pickButton, true);
    }
    if (o.CompareTag("box")) {
        GetWorld().Destroy(&o);
        if (GameObject* hand = leftHand.Get()) {
            // The index counts from 0, so 3 is the fourth child. Reordering the left hand's
            // children changes which object appears as the box.
            if (Transform* box = hand->GetTransform().GetChild(3))
                box->Owner().SetActive(true);
            else
                SetUpFault(*this, "leftHand", "has no fourth child (the carried box)");
        }
        // Set even when the hand has no box to show, so the dog goal can still be reached.
        isPickedBox = true;
        SetActive(levelfinalobject, true);
    }
    if (o.CompareTag("levelfinal")) {
        GetWorld().Destroy(&o);
        SetActive(displaymsg, true);
        // This goal ends the level at once through "MainCamera"; the goals below wait 0.5 s and
        // use "MainCamera2", so a scene needs GameDialogs on the object its goal asks for.
        if (GameDialogs* d = DialogsTagged(GetWorld(), "MainCamera")) d->Dia_Success();
    }
    // Without the box the dog does nothing; the player has to fetch it and then enter this volume
    // again.
    if (o.CompareTag("dog") && isPickedBox) StartRoutine(lvlComplete(), "lvlComplete");
    if (o.CompareTag("capture")) StartRoutine(lvlComplete(), "lvlComplete");
    if (o.CompareTag("injection")) StartRoutine(lvlComplete(), "lvlComplete");
}

Routine PLayerFireController::lvlComplete() {
    co_await WaitSeconds(0.5f);
    if (GameDialogs* d = DialogsTagged(GetWorld(), "MainCamera2")) d->Dia_Success();
}

// A missing camera or timer counts as closed.
bool PLayerFireController::DoorsOpen() {
    GameObject* cam = GetWorld().FindWithTag("MainCamera");
    TimeController* timer = cam ? cam->GetComponent<TimeController>() : nullptr;
    return timer && timer->canJump;
}

void PLayerFireController::OnTriggerExit(Collider& other) {
    GameObject& o = other.Object();
    // canJump is read at the moment of leaving the volume; if it turns true later, the player must
    // enter and leave again.
    if (o.CompareTag("door") && DoorsOpen()) StartRoutine(SwitchCamera(), "SwitchCamera");
    if (o.CompareTag("MainDoor") && DoorsOpen()) StartRoutine(SwitchCamera2(), "SwitchCamera2");
}

// Both exits share LeaveBy; the separate names are kept because Describe registers each of them.
Routine PLayerFireController::SwitchCamera() { return LeaveBy(false); }
Routine PLayerFireController::SwitchCamera2() { return LeaveBy(true); }

// Success comes 6.6 s after the door volume is left: 0.6 s before the message and door, then 6 s
// more.
Routine PLayerFireController::LeaveBy(bool mainDoor) {
    co_await WaitSeconds(0.6f);
    if (Animator* anim = Anim()) anim->SetBool("Attacking", false);
    GameObject* relay = GetWorld().FindWithTag("MainCamera2");
    if (relay) SendMessageUpwards(*relay, "SetTar2");
    GameDialogs* dialogs = relay ? relay->GetComponent<GameDialogs>() : nullptr;
    if (dialogs) {
        // Hidden for the remaining wait, so neither button can be pressed before the dialog opens.
        SetActive(dialogs->btn_Shoot, false);
        SetActive(dialogs->btn_Paused, false);
    }
    if (mainDoor) {
        // A missing leaf is reported, but the ending still runs.
        if (GameObject* leaf = Required(door, *this, "door"))
            Tween::RotateTo(leaf, {.y = 60.0f, .space = Space::Self, .speed = 50.0f, .easing = Ease::Spring});
    }
    co_await WaitSeconds(6.0f);
    // Searched for again because the object found before the wait may be gone 6 s later.
    if (GameDialogs* d = DialogsTagged(GetWorld(), "MainCamera2")) d->Dia_Success();
}

VELMORA_REGISTER_COMPONENT(PLayerFireController)

} // namespace game
