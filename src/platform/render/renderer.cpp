#include "platform/render/renderer.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/material.h"

namespace platform {

void Renderer::Describe(TypeBuilder<Renderer>&) {}
VELMORA_REGISTER_COMPONENT(Renderer)

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Base<Renderer>()
        .Field("primitive", &MeshRenderer::primitive)
        .Field("mesh", &MeshRenderer::mesh)
        .Field("materials", &MeshRenderer::materials);
}
VELMORA_REGISTER_COMPONENT(MeshRenderer)

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>& t) { t.Base<MeshRenderer>(); }
VELMORA_REGISTER_COMPONENT(SkinnedMeshRenderer)

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& t) {
    t.Base<Renderer>()
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder);
}
VELMORA_REGISTER_COMPONENT(SpriteRenderer)

void TextMesh::Describe(TypeBuilder<TextMesh>& t) {
    t.Base<Renderer>()
        .Field("text", &TextMesh::text)
        .Field("color", &TextMesh::color)
        .Field("characterSize", &TextMesh::characterSize)
        .Field("fontSize", &TextMesh::fontSize)
        .Field("anchor", &TextMesh::anchor);
}
VELMORA_REGISTER_COMPONENT(TextMesh)

// ---------------------------------------------------------------------------

void Renderer::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Of(GetWorld())) rs->Add(*this);
}

void Renderer::OnDisable() {
    visible_ = false;
    if (RenderSystem* rs = RenderSystem::Of(GetWorld())) rs->Remove(*this);
}

const Bounds& Renderer::WorldBounds() const {
    const Transform& t = GetTransform();
    if (boundsVersion_ != t.Version() || boundsVersion_ == kStale) {
        worldBounds_ = TransformBounds(t.LocalToWorld(), LocalBounds());
        boundsVersion_ = t.Version();
    }
    return worldBounds_;
}

// ---------------------------------------------------------------------------

PrimitiveShape PrimitiveFromName(std::string_view n) {
    struct Entry {
        const char* lower;
        const char* upper;
        PrimitiveShape shape;
    };
    static constexpr Entry kTable[] = {
        {"box", "Box", PrimitiveShape::Box},          {"cube", "Cube", PrimitiveShape::Box},
        {"sphere", "Sphere", PrimitiveShape::Sphere}, {"capsule", "Capsule", PrimitiveShape::Capsule},
        {"cylinder", "Cylinder", PrimitiveShape::Cylinder}, {"plane", "Plane", PrimitiveShape::Plane},
        {"quad", "Quad", PrimitiveShape::Quad},
    };
    for (const Entry& e : kTable)
        if (n == e.lower || n == e.upper) return e.shape;
    return PrimitiveShape::None;
}

const char* PrimitiveName(PrimitiveShape s) {
    switch (s) {
    case PrimitiveShape::Box: return "box";
    case PrimitiveShape::Sphere: return "sphere";
    case PrimitiveShape::Capsule: return "capsule";
    case PrimitiveShape::Cylinder: return "cylinder";
    case PrimitiveShape::Plane: return "plane";
    case PrimitiveShape::Quad: return "quad";
    case PrimitiveShape::None: break;
    }
    return "";
}

void MeshRenderer::OnEnable() {
    const PrimitiveShape parsed = PrimitiveFromName(primitive);
    if (parsed == PrimitiveShape::None && !primitive.empty())
        LOG_ERROR("%s: %s.primitive: unknown shape \"%s\" (box, sphere, capsule, cylinder, plane or quad); "
                  "drawing the mesh instead",
                  Object().Path().c_str(), Type().name.c_str(), primitive.c_str());
    if (parsed != shape_) {
        shape_ = parsed;
        ShapeChanged();
    }
    Renderer::OnEnable();
}

void MeshRenderer::SetPrimitive(PrimitiveShape shape) {
    shape_ = shape;
    primitive = PrimitiveName(shape);
    ShapeChanged();
}

void MeshRenderer::SetMesh(MeshAsset m) {
    mesh = m;
    SetPrimitive(PrimitiveShape::None);
}

Bounds MeshRenderer::LocalBounds() const {
    switch (shape_) {
    case PrimitiveShape::Box:
    case PrimitiveShape::Sphere: return {{}, {0.5f, 0.5f, 0.5f}};
    case PrimitiveShape::Capsule:
    case PrimitiveShape::Cylinder: return {{}, {0.5f, 1.0f, 0.5f}};
    case PrimitiveShape::Plane: return {{}, {5.0f, 0.0f, 5.0f}};
    case PrimitiveShape::Quad: return {{}, {0.5f, 0.5f, 0.0f}};
    case PrimitiveShape::None: break;
    }
    if (const RenderAssets* assets = GetWorld().Service<RenderAssets>()) return assets->MeshBounds(mesh);
    return {{}, {0.5f, 0.5f, 0.5f}};
}

void MeshRenderer::SetMaterials(std::span<const MaterialAsset> m) {
    materials.assign(m.begin(), m.end());
    hasTint_ = false;
}

Color MeshRenderer::GetColor() const {
    if (hasTint_) return tint_;
    if (!materials.empty())
        if (const RenderAssets* assets = GetWorld().Service<RenderAssets>())
            if (const platform::Material* m = assets->GetMaterial(materials[0])) return m->color;
    return Color::White();
}

void MeshRenderer::SetColor(Color c) {
    tint_ = c;
    hasTint_ = true;
}

// ---------------------------------------------------------------------------

void SpriteRenderer::SetSprite(Sprite s) {
    sprite = s;
    ShapeChanged();
}

Bounds SpriteRenderer::LocalBounds() const {
    Vec2 size{1, 1};
    if (const RenderAssets* assets = GetWorld().Service<RenderAssets>()) size = assets->SpriteSize(sprite);
    return {{}, {size.x * 0.5f, size.y * 0.5f, 0.0f}};
}

void TextMesh::SetText(std::string_view t) {
    text.assign(t);
    ShapeChanged();
}

Bounds TextMesh::LocalBounds() const {
    size_t lines = 1, longest = 0, run = 0;
    for (char ch : text) {
        if (ch == '\n') {
            ++lines;
            run = 0;
        } else {
            longest = std::max(longest, ++run);
        }
    }
    const float line = characterSize * static_cast<float>(fontSize > 0 ? fontSize : 10) / 10.0f;
    const float w = 0.6f * line * static_cast<float>(longest);
    const float h = line * static_cast<float>(lines);
    const int a = anchor >= kUpperLeft && anchor <= kLowerRight ? anchor : kUpperLeft;
    const float fx = static_cast<float>(a % 3) * 0.5f;       // 0 left, 0.5 centre, 1 right
    const float fy = 1.0f - static_cast<float>(a / 3) * 0.5f; // 1 upper, 0.5 middle, 0 lower
    return {{w * (0.5f - fx), h * (0.5f - fy), 0}, {w * 0.5f, h * 0.5f, 0}};
}

} // namespace platform
