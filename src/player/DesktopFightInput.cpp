/*
 * Turns clicks and keys into calls on the character's fire controller and on the melee controller
 * of its right hand. Each frame tracks the mouse press first, then looks the character up afresh,
 * then acts on the keys, so a change of character counts at once. The static isRiflePicked divides
 * the controls: a click fires only while it is set, and the strike keys work only while it is not.
 */
#include "player/DesktopFightInput.h"

#include <cmath>

#include "level/TimeController.h"
#include "platform/core/det_math.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/ui/ui_system.h"
#include "player/FightController.h"
#include "player/MovementStick.h"
#include "player/PLayerFireController.h"

namespace game {

using namespace platform;

void DesktopFightInput::Describe(TypeBuilder<DesktopFightInput>& t) {
    t.Field("fighter", &DesktopFightInput::fighter).Field("clickSlop", &DesktopFightInput::clickSlop);
}

GameObject* DesktopFightInput::Character() const {
    // A stick whose person is empty falls through to fighter, just as a missing stick does.
    if (MovementStick* stick = Object().GetComponent<MovementStick>())
        if (GameObject* p = stick->person.Get()) return p;
    return fighter.Get();
}

void DesktopFightInput::Strike(PLayerFireController& fire, int which) {
    // The melee buttons act on the right hand's controller, as the level wires them.
    GameObject* hand = fire.rightHand.Get();
    FightController* f = hand ? hand->GetComponent<FightController>() : nullptr;
    if (!f) return;
    if (which == 0) f->Punch(false);
    if (which == 1) f->Punch2(false);
    if (which == 2) f->Kick();
}

void DesktopFightInput::Update() {
    const InputState& in = Input();
    if (in.PointerDown()) {
        UiSystem* ui = UiSystem::Of(GetWorld());
        pressInScene_ = !(ui && ui->HitTest(in.PointerPosition()));
        pressAt_ = in.PointerPosition();
    }
    // Must be worked out before pressInScene_ is cleared below. With a slop of 6, a release 3
    // across and 4 down from the press (5 pixels) is a click; 6 and 8 (10 pixels) is a drag.
    const bool click = in.PointerUp() && pressInScene_ &&
                       detmath::Hypot(in.PointerPosition().x - pressAt_.x, in.PointerPosition().y - pressAt_.y) <= clickSlop;
    if (in.PointerUp()) pressInScene_ = false;

    // The press is tracked above this return, so a release during a pause still clears
    // pressInScene_ and cannot fire a shot afterwards.
    if (TimeController::isGamePaused || Time().TimeScale() <= 0.0f) return;
    GameObject* who = Character();
    PLayerFireController* fire = who && who->ActiveInHierarchy() ? who->GetComponent<PLayerFireController>() : nullptr;
    if (!fire) return;

    const bool ready = PLayerFireController::isRiflePicked && fire->canChangeGun;
    if (click && ready) fire->Shoot();
    if (in.GetKeyDown(Key::R)) {
        // While the rifle is out but canChangeGun is false, R does nothing: the second branch
        // needs the rifle put away and its copy on the back active.
        if (ready)
            fire->Holster();
        else if (!PLayerFireController::isRiflePicked && fire->backRifle.Get() && fire->backRifle.Get()->ActiveSelf())
            fire->PickRifle();
    }
    if (in.GetKeyDown(Key::C)) fire->ToggleLight();
    if (PLayerFireController::isRiflePicked) return; // the melee controls are hidden while the rifle is out
    if (in.GetKeyDown(Key::Space)) Strike(*fire, 0);
    if (in.GetKeyDown(Key::Q)) Strike(*fire, 1);
    if (in.GetKeyDown(Key::E)) Strike(*fire, 2);
}

VELMORA_REGISTER_COMPONENT(DesktopFightInput)

} // namespace game
