/*
 * Keeps a renderer's shape in two forms, the `primitive` text that designers edit and the parsed
 * `shape_` that drawing code reads, and answers bounds and colour queries from them. OnEnable
 * carries the text into `shape_`; SetPrimitive goes the other way and writes both at once. Editing
 * `primitive` directly on an enabled renderer therefore has no effect on `shape_` until the next
 * OnEnable. RenderAssets is looked up as a world service at each use, and its absence is
 * tolerated.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/material.h"

namespace platform {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Base<Renderer>()
        .Field("primitive", &MeshRenderer::primitive)
        .Field("mesh", &MeshRenderer::mesh)
        .Field("materials", &MeshRenderer::materials);
}
VELMORA_REGISTER_COMPONENT(MeshRenderer)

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
    // Empty text is the normal way to ask for `mesh`, so only non-empty text that matches nothing
    // is reported.
    if (parsed == PrimitiveShape::None && !primitive.empty())
        LOG_ERROR("%s: %s.primitive: unknown shape \"%s\" (box, sphere, capsule, cylinder, plane or quad); "
                  "drawing the mesh instead",
                  Object().Path().c_str(), Type().name.c_str(), primitive.c_str());
    // Re-enabling with an unchanged shape skips ShapeChanged.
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
    // The mesh is stored first so that it is already in place when SetPrimitive calls
    // ShapeChanged. Passing None also empties `primitive`, so a later OnEnable does not bring the
    // old shape back.
    mesh = m;
    SetPrimitive(PrimitiveShape::None);
}

// Each box is a centre and half extents, matching the sizes in mesh_builder.h: a capsule 2 tall
// gives y = 1, a 10 x 10 plane gives 5. These must change together with the builders.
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
    if (RenderAssets* assets = GetWorld().Service<RenderAssets>()) assets->MaterialsChanged();
}

Color MeshRenderer::GetColor() const {
    // The tint wins even when materials exist; white is the last resort.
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

} // namespace platform
