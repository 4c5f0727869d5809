#pragma once
// Materials and the render-side facts about other assets (texture and sprite
// sizes, mesh bounds) that the headless model needs.
//
// A material file is JSON:
//   { "color": [r, g, b, a], "texture": "walls/brick", "emission": "#ff8800" }
// every key optional (colour white, no texture, emission black; alpha 1 when
// three numbers are given); colours are written as in scenes: [r, g, b],
// [r, g, b, a] or "#rrggbb" / "#rrggbbaa". The texture is named as the asset registry names
// it; whoever loads the file resolves it to an id.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/data/content_problem.h"
#include "platform/reflect/asset_ref.h"
#include "platform/render/geometry.h"

namespace platform {

struct Material {
    Color color = Color::White();
    Texture texture;
    std::string textureName; // as the file names it, before it is resolved
    Color emission = Color::Black();
};

/// Parses a material file. On any fault returns false, leaves `out` at its defaults
/// and appends every problem (file and line) to `problems`.
bool ParseMaterialJson(std::string_view text, const std::string& file, Material& out, ProblemList& problems);
/// The same, logging each problem as one error line.
bool ParseMaterialJson(std::string_view text, std::string_view file, Material& out);

/// The loaded render payloads by asset id, reachable as world.Service<RenderAssets>().
/// Ids come from the content registry; unknown ids read as defaults.
class RenderAssets {
public:
    void SetMaterial(MaterialAsset id, Material m);
    /// Where materials not set by hand come from (the engine reads them from the content),
    /// so a renderer's colour is its material's from the moment it exists (a component's
    /// Awake may read it). Each material is asked for once.
    void SetMaterialSource(std::function<bool(MaterialAsset, Material&)> source) { materialSource_ = std::move(source); }
    /// nullptr for an unknown id.
    const Material* GetMaterial(MaterialAsset id) const;

    /// Pixel size of a texture (the immediate-mode pass draws textures at it).
    void SetTextureSize(Texture id, Vec2 pixels);
    /// Where sizes not set by hand come from (the engine reads the image files' headers);
    /// each texture is asked for once.
    void SetTextureSizeSource(std::function<Vec2(Texture)> source) { textureSource_ = std::move(source); }
    /// (0, 0) when unknown.
    Vec2 TextureSize(Texture id) const;

    /// A sprite's texture and its size in world units when drawn by a sprite renderer.
    void SetSprite(Sprite id, Texture texture, Vec2 worldSize);
    Texture SpriteTexture(Sprite id) const;
    /// (1, 1) when unknown.
    Vec2 SpriteSize(Sprite id) const;

    /// Local bounds of a mesh (before the object's placement).
    void SetMeshBounds(MeshAsset id, Bounds b);
    /// A unit box when unknown.
    Bounds MeshBounds(MeshAsset id) const;

    /// The vertex data of a mesh asset (model.h); sets its bounds too.
    void SetModel(MeshAsset id, std::shared_ptr<const struct ModelData> model);
    /// nullptr until the mesh has been read.
    const ModelData* GetModel(MeshAsset id) const;

    /// Renderers call this when code gives them other materials, so whoever loads payloads
    /// (the engine) looks for ones it has not handed over yet.
    void MaterialsChanged() { ++materialsRevision_; }
    uint64_t MaterialsRevision() const { return materialsRevision_; }

private:
    template <class V>
    static V* Slot(std::vector<V>& v, uint32_t id);
    template <class V>
    static const V* Find(const std::vector<V>& v, uint32_t id);

    struct SpriteInfo {
        Texture texture;
        Vec2 size{1, 1};
        bool known = false;
    };
    struct MaterialSlot {
        Material m;
        bool known = false;
        bool asked = false; // the source was asked (and had none, if not known)
    };
    struct MeshSlot {
        Bounds b;
        bool known = false;
        std::shared_ptr<const ModelData> model;
    };
    struct TextureSlot {
        Vec2 size;
        bool known = false;
    };
    mutable std::vector<MaterialSlot> materials_; // filled from materialSource_ on first use
    std::function<bool(MaterialAsset, Material&)> materialSource_;
    mutable std::vector<TextureSlot> textureSizes_; // filled from textureSource_ on first use
    std::function<Vec2(Texture)> textureSource_;
    std::vector<SpriteInfo> sprites_;
    std::vector<MeshSlot> meshes_;
    uint64_t materialsRevision_ = 0;
};

} // namespace platform
