#pragma once
// MeshRenderer: draws a built-in shape (`primitive`) or, when that is empty, a
// mesh asset, with its materials.
//
// Colours: a renderer's colour is its first material's colour until code or a
// tween sets one (SetColor), which then tints this renderer only, like an
// instance of the material. Giving the renderer new materials drops the tint.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/asset_ref.h"
// renderer.h also brings in every renderer's header; the one derived from this
// class has to wait until this class is defined (see the end of renderer.h).
#define VELMORA_MESH_RENDERER_PENDING
#include "platform/render/renderer.h"
#undef VELMORA_MESH_RENDERER_PENDING

namespace platform {

enum class PrimitiveShape : uint8_t { None, Box, Sphere, Capsule, Cylinder, Plane, Quad };
/// "box", "sphere", "capsule", "cylinder", "plane", "quad" (also capitalised); None otherwise.
PrimitiveShape PrimitiveFromName(std::string_view name);
const char* PrimitiveName(PrimitiveShape shape);

class MeshRenderer : public Renderer {
public:
    // ---- designer fields ----
    std::string primitive;           // a built-in shape by name, or empty to draw `mesh`
    MeshAsset mesh;
    std::vector<MaterialAsset> materials;

    static void Describe(TypeBuilder<MeshRenderer>& t);

    RendererKind Kind() const override { return RendererKind::Mesh; }
    PrimitiveShape Shape() const { return shape_; }
    void SetPrimitive(PrimitiveShape shape);
    void SetMesh(MeshAsset m);
    Bounds LocalBounds() const override;

    /// Replaces the materials (no allocation when the count does not grow) and drops any tint.
    void SetMaterials(std::span<const MaterialAsset> m);
    MaterialAsset Material(size_t i = 0) const { return i < materials.size() ? materials[i] : MaterialAsset{}; }

    /// The tint if one was set, else the first material's colour (white without materials).
    Color GetColor() const override;
    void SetColor(Color c) override;
    bool HasTint() const { return hasTint_; }
    void ClearTint() { hasTint_ = false; }

    void OnEnable() override;
    /// Call when the mesh asset's data arrives (its bounds change).
    void MeshLoaded() { ShapeChanged(); }

private:
    PrimitiveShape shape_ = PrimitiveShape::None;
    Color tint_{};
    bool hasTint_ = false;
};

} // namespace platform
