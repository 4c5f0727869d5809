#pragma once
// Animation sets as content assets: the reader the asset registry uses for
// files under assets/animation/, and the look-up that asset fields go through.
//
//   RegisterAnimationSetLoader(content.Assets());   // once, at start-up
//   world.SetService<AssetRegistry>(&content.Assets());
#include <memory>

#include "platform/anim/animation_set.h"
#include "platform/reflect/asset_ref.h"

namespace platform {

class AssetRegistry;
class World;

/// Makes the registry read animation set files (payload: std::shared_ptr<const AnimationSet>).
/// A faulty file fails to load with every problem in the registry's one log line.
void RegisterAnimationSetLoader(AssetRegistry& registry);

/// The set an asset field names: from the world's asset registry (loaded on first use)
/// when the world has one and knows the id, else from AnimationLibrary::Shared() (sets
/// made in code). Null when neither has it.
std::shared_ptr<const AnimationSet> FindAnimationSet(const World& world, AnimationSetAsset id);

} // namespace platform
