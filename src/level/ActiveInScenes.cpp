/*
 * On waking, looks up the running scene's index in the designers' list and switches its object off
 * when it is absent; an empty list therefore keeps the object in no scene.
 */
#include "level/ActiveInScenes.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void ActiveInScenes::Describe(TypeBuilder<ActiveInScenes>& t) {
    t.Field("sceneIndices", &ActiveInScenes::sceneIndices);
}

void ActiveInScenes::Awake() {
    const int32_t scene = CurrentSceneIndex(GetWorld());
    if (std::find(sceneIndices.begin(), sceneIndices.end(), scene) == sceneIndices.end())
        Object().SetActive(false);
}

VELMORA_REGISTER_COMPONENT(ActiveInScenes)

} // namespace game
