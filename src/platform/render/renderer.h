#pragma once
// Things the front end draws in the 3D view: meshes (primitive shapes or mesh
// assets), skinned meshes, sprites and 3D texts. Each is a Renderer: enabled
// flag (the component's), world bounds, and "seen by a camera" as of the last
// frame's visibility pass.
#include <cstdint>

#include "platform/core/component.h"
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

} // namespace platform

// Each renderer has its own header; this one still brings them all in, so code
// that includes it for any of them builds as before. New code includes the
// header of the class it uses.
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
// SkinnedMeshRenderer derives from MeshRenderer, which is not yet defined when
// mesh_renderer.h is the header that brought this one in.
#ifndef VELMORA_MESH_RENDERER_PENDING
#include "platform/render/skinned_mesh_renderer.h"
#endif
