#pragma once
// The player's rifle and pickups: switches the character between bare-handed
// fighting and the rifle (drawn over 1.5 s, put away over 1.5 s, paced by the
// animation states "Pick" and "Holster"), fires the rifle, toggles the head
// light, and answers the pickup and goal volumes a level places (rifle, box,
// final goal, dog, capture, injection, doors).
//
// Sits on the character's object next to its Animator; the limbs named in
// rightHand, leftHand and Foot carry the FightController that is switched off
// while the rifle changes place. The level's buttons call PickRifle, Holster,
// Shoot and ToggleLight.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/name_table.h"
#include "platform/reflect/asset_ref.h"

namespace platform {
template <class T> class TypeBuilder;
class Animator;
}

namespace game {

class PLayerFireController : public platform::Component { // name bound by scenes; keep spelling
public:
    // ---- designer fields ----
    platform::ObjectRef displaymsg;
    platform::ObjectRef bullet;         // projectile template fired by Shoot
    platform::ObjectRef ignition;       // muzzle effect template
    platform::ObjectRef bulletSpawner;  // muzzle point; shown while the rifle is ready
    platform::Sprite lightOn;           // button image while the light is off
    platform::Sprite lightOff;          // button image while the light is on
    platform::AnimationSetAsset rifleAnimator;
    platform::AnimationSetAsset fightAnimator;
    platform::ObjectRef headLight;
    platform::ObjectRef backRifle;
    platform::ObjectRef handRifle;
    platform::ObjectRef pickButton;
    platform::ObjectRef lightButton;
    platform::ObjectRef fightControll;    // keep spelling
    platform::ObjectRef ShootingControll; // keep spelling
    platform::ObjectRef rightHand, leftHand, Foot;
    platform::ObjectRef door;
    platform::ObjectRef levelfinalobject;

    // ---- working state ----
    bool chek = false;          // keep spelling: the draw sequence has started
    bool isLightOn = false;
    bool canChangeGun = false;  // the rifle is in hand and ready
    bool isPickedBox = false;
    platform::ObjectRef bulletClone, ignitionClone;

    // ---- game-wide ----
    static bool isRiflePicked;  // from the draw until the holster

    static void Describe(platform::TypeBuilder<PLayerFireController>& t);

    void Start() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

    // ---- buttons ----
    void PickRifle();
    void Holster();
    void Shoot();
    void ToggleLight();

    // ---- routines ----
    platform::Routine ChangeRifle();
    platform::Routine ChangeRifle2();
    platform::Routine SwitchCamera();
    platform::Routine SwitchCamera2();
    platform::Routine lvlComplete();

private:
    platform::Animator* Anim();
    void EnableLimbs(bool enabled);
    bool DoorsOpen();
    platform::Routine LeaveBy(bool mainDoor);

    platform::NameId pickState_ = platform::kNoName, holsterState_ = platform::kNoName;
};

} // namespace game
