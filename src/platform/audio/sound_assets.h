#pragma once
// Sounds as content assets: registers the WAV reader as the asset registry's
// loader for sounds, and serves the loaded clips to the audio system under the
// registry's ids (the ids scenes put in SoundClip fields).
//
//   AssetRegistry assets;
//   assets.Mount(contentRoot);
//   RegistryClips clips(assets);   // registers the loader
//   AudioSystem audio(clips);
//   audio.Attach(world);
#include "platform/audio/sound_clip.h"

namespace platform {

class AssetRegistry;

class RegistryClips : public ClipSource {
public:
    explicit RegistryClips(AssetRegistry& registry);

    /// The clip, read on first use if nothing loaded it earlier (the scene loader normally
    /// has). A file that cannot be read is reported once by the registry and stays empty.
    const ClipData* Get(SoundClip id) const override;

private:
    AssetRegistry& registry_;
};

} // namespace platform
