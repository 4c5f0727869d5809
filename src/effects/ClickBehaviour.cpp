/*
 * Turns a pointer press into a hit test in the scene and acts on the layer of the object found.
 * Update picks a camera, asks TappedObject what lies under the pointer, and hands the press to the
 * component that belongs to that layer. An object on a button layer without its component is
 * reported as a set-up fault.
 */
#include "effects/ClickBehaviour.h"

#include "effects/ShowcaseButton.h"
#include "menus/LoadSceneButton.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/core/input_state.h"
#include "platform/physics/physics.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/camera.h"
#include "state/GameServices.h"
#include "state/WorldTap.h"

namespace game {

using namespace platform;

void ClickBehaviour::Describe(TypeBuilder<ClickBehaviour>& t) { t.Field("cam", &ClickBehaviour::cam); }

void ClickBehaviour::Update() {
    if (!Input().PointerDown()) return;
    World& world = GetWorld();
    Camera* c = cam.Get();
    if (!c) c = Camera::Main(world);
    if (!c) {
        SetUpFault(*this, "cam", "is empty and the scene has no main camera; clicks reach nothing");
        return;
    }
    // Kept in the member only; the hit test below is given the camera, not this ray.
    ray = c->ScreenPointToRay(Input().PointerPosition());
    // The shared tap rule: a press an interface control took reaches nothing behind it.
    GameObject* tapped = TappedObject(world, *c, LayerMask::kDefault, InterfaceTakes::Controls, kReach);
    if (!tapped) return;
    GameObject& o = *tapped;
    if (o.Layer() == kSceneButtonLayer) {
        if (LoadSceneButton* load = o.GetComponent<LoadSceneButton>())
            load->StartLoading();
        else
            SetUpFault(*this, "layer 11", "hit an object without a LoadSceneButton; nothing loads");
    } else if (o.Layer() == kShowcaseButtonLayer) {
        if (ShowcaseButton* button = o.GetComponent<ShowcaseButton>()) {
            // PlayEffects polls this flag in its own Update, so the flag is the only link between
            // a click and an effect set.
            button->pressed = true;
            button->Action();
        } else {
            SetUpFault(*this, "layer 12", "hit an object without a ShowcaseButton; nothing is pressed");
        }
    }
}

VELMORA_REGISTER_COMPONENT(ClickBehaviour)

} // namespace game
