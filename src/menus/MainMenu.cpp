/*
 * Shows one group of characters out of NpcGroups, picked by the stored game type, and does its
 * whole job once in Start.
 */
#include "menus/MainMenu.h"

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"
#include "state/StoredKeys.h"

namespace game {

using namespace platform;

void MainMenu::Describe(TypeBuilder<MainMenu>& t) { t.Field("NpcGroups", &MainMenu::NpcGroups); }

void MainMenu::Start() {
    // Fewer than three groups, or a gap among them, leaves the scene's groups as they are.
    const bool ready = NpcGroups.size() >= 3 && NpcGroups[0] && NpcGroups[1] && NpcGroups[2];
    if (!ready) SetUpFault(*this, "NpcGroups", "needs its first three groups set; the groups are left as they are");
    if (ready) {
        // Groups past the third are switched off too, so at most the chosen one is left on.
        for (ObjectRef group : NpcGroups) SetActive(group, false);
        Store* store = GameStore(GetWorld());
        const int32_t type = store ? Read(*store, keys::GameType) : 0;
        // With three groups, types 0 to 2 pick one; 3 or -1 would index outside the list, so no
        // group is shown.
        if (type >= 0 && static_cast<size_t>(type) < NpcGroups.size())
            SetActive(NpcGroups[static_cast<size_t>(type)], true);
        else
            LOG_WARN("MainMenu on '%s': stored game type %d has no group in NpcGroups (%zu); no group is shown",
                     Object().Path().c_str(), type, NpcGroups.size());
    }
    SetEnabled(false);
}

VELMORA_REGISTER_COMPONENT(MainMenu)

} // namespace game
