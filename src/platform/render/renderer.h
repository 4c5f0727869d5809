#pragma once
// Things the front end draws in the 3D view: meshes (primitive shapes or mesh
// assets), skinned meshes, sprites and 3D texts. Each is a Renderer: enabled
// flag (the component's), world bounds, and "seen by a camera" as of the last
// frame's visibility pass.
//
// Colours: a renderer's colour is its first material's colour until code or a
// tween sets one (SetColor), which then tints this renderer only, like an
// instance of the material. Giving the renderer new materials drops the tint.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/reflect/asset_ref.h"
#include "platform/render/colored.h"
#include "platform/render/geometry.h"
#include "platform/render/render_system.h"

namespace platform {

template <class T> class TypeBuilder;

enum class RendererKind : uint8_t { Mesh, SkinnedMesh, Sprite, Text };

class Renderer : public Component, public Colored {
public:
    Renderer() = default;
    Renderer(const Renderer& o) : Component(o), Colored(o) {} // a copy starts unseen, uncached

    RenderListSlot renderSlot;

    static void Describe(TypeBuilder<Renderer>& t);

    virtual RendererKind Kind() const { return RendererKind::Mesh; }
    /// Seen by at least one enabled camera in the last visibility pass; false while disabled.
    bool IsVisible() const { return visible_; }
    /// Bounds before the object's placement.
    virtual Bounds LocalBounds() const { return {{}, {0.5f, 0.5f, 0.5f}}; }
    /// Bounds in world space (cached until the object moves or the shape changes).
    const Bounds& WorldBounds() const;

    Color GetColor() const override { return Color::White(); }
    void SetColor(Color) override {}

    void OnEnable() override;
    void OnDisable() override;

protected:
    /// Call when LocalBounds() changes.
    void ShapeChanged() { boundsVersion_ = kStale; }

private:
    friend class RenderSystem;
    static constexpr uint32_t kStale = 0xFFFFFFFFu;
    bool visible_ = false;
    mutable uint32_t boundsVersion_ = kStale;
    mutable Bounds worldBounds_{};
};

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

private:
    PrimitiveShape shape_ = PrimitiveShape::None;
    Color tint_{};
    bool hasTint_ = false;
};

/// A mesh bent by a skeleton; the model keeps only what the game changes (its materials).
class SkinnedMeshRenderer : public MeshRenderer {
public:
    static void Describe(TypeBuilder<SkinnedMeshRenderer>& t);
    RendererKind Kind() const override { return RendererKind::SkinnedMesh; }
};

class SpriteRenderer : public Renderer {
public:
    // ---- designer fields ----
    Sprite sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    int32_t sortingOrder = 0;

    static void Describe(TypeBuilder<SpriteRenderer>& t);

    RendererKind Kind() const override { return RendererKind::Sprite; }
    void SetSprite(Sprite s);
    Bounds LocalBounds() const override;
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
};

/// Text placed in the 3D world (a price tag, a score over a model).
class TextMesh : public Renderer {
public:
    enum Anchor : int32_t {
        kUpperLeft, kUpperCenter, kUpperRight,
        kMiddleLeft, kMiddleCenter, kMiddleRight,
        kLowerLeft, kLowerCenter, kLowerRight,
    };
    // ---- designer fields ----
    std::string text;
    Color color = Color::White();
    float characterSize = 1.0f;  // world units per font-size unit, scaled by fontSize / 10
    int32_t fontSize = 10;
    int32_t anchor = kUpperLeft; // which point of the text block sits at the object's position

    static void Describe(TypeBuilder<TextMesh>& t);

    RendererKind Kind() const override { return RendererKind::Text; }
    void SetText(std::string_view t);
    /// A rough block size (0.6 of the line height per character, lines of one height).
    Bounds LocalBounds() const override;
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
};

} // namespace platform
