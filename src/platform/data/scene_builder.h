#pragma once
// Turns a validated scene description into objects in a world.
#include <cstddef>

#include "platform/data/asset_registry.h"
#include "platform/data/scene_desc.h"

namespace platform {

class World;

struct SceneBuildResult {
    size_t objects = 0;   // objects in play created
    size_t templates = 0; // templates created for fields that name them
};

/// Creates the scene's objects in `world` (which should have been cleared first) inside one
/// batch, so every Awake sees the whole scene. Templates named by fields become world templates
/// (World::CreateTemplate) that live until the next World::Clear; named assets get their ids and
/// are loaded. Cost: about one object creation per object, plus the field writes.
SceneBuildResult BuildScene(World& world, const SceneDesc& scene, AssetRegistry& assets);

} // namespace platform
