/*
 * Gives a press its motion, its flash and an optional message. Awake saves the local rest
 * position, and Action returns to it before starting new tweens. The pressed flag is not touched
 * here; the click handler sets it and the showcase clears it.
 */
#include "effects/ShowcaseButton.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

namespace {
constexpr float kSink = 0.08f;        // units the button sinks along its own -Y when pressed
constexpr float kPressSeconds = 0.35f;
} // namespace

void ShowcaseButton::Describe(TypeBuilder<ShowcaseButton>& t) {
    t.Field("target", &ShowcaseButton::target)
        .Field("message", &ShowcaseButton::message)
        .Field("pressedColor", &ShowcaseButton::pressedColor)
        .Method("Action", &ShowcaseButton::Action);
}

void ShowcaseButton::Awake() { restPosition_ = GetTransform().LocalPosition(); }

void ShowcaseButton::Action() {
    const ObjectRef self(&Object());
    // A press during the last one's motion starts from the rest pose, so the button never creeps down.
    Tween::Stop(self);
    GetTransform().SetLocalPosition(restPosition_);
    // MoveFrom begins at the sunk position and eases back to where the object stands, so the rest
    // position has to be restored first. The rotation turns the up vector into the button's own
    // axis: unrotated and resting at y 1, the button starts at y 0.92.
    Tween::MoveFrom(self, {.position = restPosition_ - GetTransform().LocalRotation() * Vec3::Up() * kSink, .space = Space::Self,
                           .time = kPressSeconds, .easing = Ease::EaseOutQuad});
    if (Renderer* face = Object().GetComponentInChildren<Renderer>())
        Tween::ColorFrom(ObjectRef(&face->Object()), {.color = pressedColor, .time = kPressSeconds, .easing = Ease::Linear});
    if (message.empty()) return;
    if (GameObject* o = target.Get()) {
        if (SendMessage(*o, message) == 0) SetUpFault(*this, "message", "names no public method of the target's components");
    } else {
        SetUpFault(*this, "target", "is not set; the button's message goes nowhere");
    }
}

VELMORA_REGISTER_COMPONENT(ShowcaseButton)

} // namespace game
