/*
 * Serves sound clips from the asset registry, whose loader for sounds reads WAV files and passes
 * on the reader's error text when one fails.
 */
#include "platform/audio/sound_assets.h"

#include "platform/audio/wav.h"
#include "platform/data/asset_registry.h"

namespace platform {

RegistryClips::RegistryClips(AssetRegistry& registry) : registry_(registry) {
    registry_.RegisterLoader<ClipData>(AssetKind::Sound, [](const std::string& path) -> LoadResult<ClipData> {
        std::string error;
        std::optional<ClipData> clip = LoadWav(path, &error); // the registry logs a failure, once
        if (!clip) return LoadResult<ClipData>::Fail(error);
        return std::move(*clip);
    });
}

const ClipData* RegistryClips::Get(SoundClip id) const {
    if (!id) return nullptr;
    // Looks for the clip first, so Load is called only when the registry does not have it yet.
    if (const ClipData* clip = registry_.Get<ClipData>(id)) return clip;
    registry_.Load(AssetKind::Sound, id.id);
    return registry_.Get<ClipData>(id);
}

} // namespace platform
