/*
 * Turns the stored choice into one vehicle when the level starts. Start maps the 1-based choice to
 * a template, falls back to the first template that is set, places a copy at this object and hands
 * it the walker and the controls through its VehicleEntry.
 */
#include "vehicle/VehicleSpawner.h"

#include "menus/excavatorselectionscript.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"
#include "vehicle/VehicleEntry.h"

namespace game {

using namespace platform;

void VehicleSpawner::Describe(TypeBuilder<VehicleSpawner>& t) {
    t.Field("models", &VehicleSpawner::models)
        .Field("player", &VehicleSpawner::player)
        .Field("walkingControls", &VehicleSpawner::walkingControls)
        .Field("spawned", &VehicleSpawner::spawned)
        .Field("model", &VehicleSpawner::model);
}

void VehicleSpawner::Start() {
    // A vehicle already recorded in spawned means the work is done, so no second one is added.
    if (spawned) return;
    const int32_t chosen = excavatorselectionscript::bus;
    // An out-of-range choice maps to models.size(), which the next test reads as having no model:
    // with 4 templates, 3 gives index 2, while 0 and 5 both give 4.
    size_t index = chosen >= 1 && static_cast<size_t>(chosen) <= models.size() ? size_t(chosen - 1) : models.size();
    if (index >= models.size() || !models[index]) {
        GetWorld().Faults().Report(*this, "models", "has no model for the vehicle chosen; the first one there is comes",
                                   "choice");
        index = 0;
        while (index < models.size() && !models[index]) ++index;
    }
    GameObject* original = index < models.size() ? models[index].Get() : nullptr;
    if (!original) {
        SetUpFault(*this, "models", "is empty; the level has no vehicle");
        return;
    }
    const Transform& me = GetTransform();
    GameObject* copy = GetWorld().Instantiate(*original, me.Position(), me.Rotation());
    if (!copy) return;
    spawned = copy;
    // Written from the index really used, so after a fallback it can differ from the choice.
    model = static_cast<int32_t>(index + 1);
    if (VehicleEntry* entry = copy->GetComponent<VehicleEntry>()) {
        entry->player = player;
        entry->walkingControls = walkingControls;
    } else {
        SetUpFault(*this, "models", "the vehicle has no VehicleEntry; nobody can get in");
    }
    LOG_INFO("vehicle: model %d, %s, waits at (%.1f, %.1f, %.1f)", model, copy->Name().c_str(), me.Position().x,
             me.Position().y, me.Position().z);
}

VELMORA_REGISTER_COMPONENT(VehicleSpawner)

} // namespace game
