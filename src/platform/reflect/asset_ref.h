#pragma once
// Handles to content assets (sounds, sprites, textures, materials, animation
// sets, curves, meshes, pose clips) as designer fields hold them. The id indexes the asset
// registry of the data module; 0 is "none".
#include <cstdint>

namespace platform {

enum class AssetKind : uint8_t { None, Sound, Sprite, Texture, Material, AnimationSet, Curve, Mesh, Font, PoseClips, Count };

const char* AssetKindName(AssetKind kind);

template <AssetKind K>
struct Asset {
    static constexpr AssetKind kKind = K;
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const Asset&) const = default;
};

using SoundClip = Asset<AssetKind::Sound>;
using Sprite = Asset<AssetKind::Sprite>;
using Texture = Asset<AssetKind::Texture>;
using MaterialAsset = Asset<AssetKind::Material>;
using AnimationSetAsset = Asset<AssetKind::AnimationSet>;
using CurveAsset = Asset<AssetKind::Curve>;
using MeshAsset = Asset<AssetKind::Mesh>;
/// A file of pose clips (keyframed bone motion) under assets/clips/.
using PoseClipsAsset = Asset<AssetKind::PoseClips>;

} // namespace platform
