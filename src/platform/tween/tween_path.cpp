/*
 * Keeps a named path defined in the world's tween system for as long as its component is enabled.
 */
#include "platform/tween/tween_path.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/tween/tween_system.h"

namespace platform {

void TweenPath::Describe(TypeBuilder<TweenPath>& t) {
    t.Field("pathName", &TweenPath::pathName).Field("nodes", &TweenPath::nodes);
}
VELMORA_REGISTER_COMPONENT(TweenPath)

void TweenPath::OnEnable() {
    TweenSystem* system = TweenSystem::Of(GetWorld());
    if (!system) return; // Install picks enabled paths up
    if (pathName.empty()) {
        LOG_WARN("TweenPath on '%s': field 'pathName' is empty; path not defined", Object().Path().c_str());
        return;
    }
    if (nodes.size() < 2) {
        LOG_WARN("TweenPath on '%s': field 'nodes' has %zu point(s), a path needs two; path not defined",
                 Object().Path().c_str(), nodes.size());
        return;
    }
    system->DefinePath(pathName, nodes, this);
}

// Passing `this` as owner limits the removal to a path this component defined. If another
// component has since redefined the name, or OnEnable gave up early, the other one's path stays.
void TweenPath::OnDisable() {
    if (TweenSystem* system = TweenSystem::Of(GetWorld())) system->RemovePath(pathName, this);
}

} // namespace platform
