#include "effects/ClickBehaviour.h"

#include "effects/ShowcaseButton.h"
#include "menus/LoadSceneButton.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input_state.h"
#include "platform/physics/physics.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_system.h"
#include "state/GameServices.h"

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
    // A press on an interface element (a panel over the scene) is the interface's alone.
    if (UiSystem* ui = UiSystem::Of(world); ui && ui->HitTest(Input().PointerPosition())) return;
    ray = c->ScreenPointToRay(Input().PointerPosition());
    RaycastHit hit;
    if (!Raycast(world, ray, hit, kReach) || !hit.object) return;
    GameObject& o = *hit.object;
    if (o.Layer() == kSceneButtonLayer) {
        if (LoadSceneButton* load = o.GetComponent<LoadSceneButton>())
            load->StartLoading();
        else
            SetUpFault(*this, "layer 11", "hit an object without a LoadSceneButton; nothing loads");
    } else if (o.Layer() == kShowcaseButtonLayer) {
        if (ShowcaseButton* button = o.GetComponent<ShowcaseButton>()) {
            button->pressed = true;
            button->Action();
        } else {
            SetUpFault(*this, "layer 12", "hit an object without a ShowcaseButton; nothing is pressed");
        }
    }
}

VELMORA_REGISTER_COMPONENT(ClickBehaviour)

} // namespace game
