/*
 * Teaches the asset registry to read animation set files and finds a set by its id, asking the
 * world's registry first and the shared in-code library second.
 */
#include "platform/anim/anim_assets.h"

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/data/asset_registry.h"

namespace platform {

using SetPointer = std::shared_ptr<const AnimationSet>;

void RegisterAnimationSetLoader(AssetRegistry& registry) {
    registry.RegisterLoader<SetPointer>(AssetKind::AnimationSet, [](const std::string& path) -> LoadResult<SetPointer> {
        std::vector<std::string> errors;
        // Passing an error list makes LoadFile collect its problems instead of logging each one,
        // so they can be joined into a single message.
        SetPointer set = AnimationSet::LoadFile(path, &errors);
        if (set) return set;
        std::string why;
        for (const std::string& e : errors) why += (why.empty() ? "" : "; ") + e;
        return LoadResult<SetPointer>::Fail(why);
    });
}

SetPointer FindAnimationSet(const World& world, AnimationSetAsset id) {
    if (!id) return nullptr;
    if (AssetRegistry* registry = world.Service<AssetRegistry>()) {
        registry->Load(AssetKind::AnimationSet, id.id);
        // Whatever Load did, a null here sends the look-up on to the shared library.
        if (const SetPointer* set = registry->Get<SetPointer>(id)) return *set;
    }
    return AnimationLibrary::Shared().Find(id);
}

} // namespace platform
