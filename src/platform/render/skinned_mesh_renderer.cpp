/*
 * Ties a model's joints to scene objects by path, then derives skinning matrices and a bounding
 * box from where those objects stand. JointMatrices and LocalBounds both go through Bind first,
 * which does its work once per model and keeps the result in mutable members.
 */
#include "platform/render/skinned_mesh_renderer.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/material.h"
#include "platform/render/model.h"

namespace platform {

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Base<MeshRenderer>();
    t.Field("rootBone", &SkinnedMeshRenderer::rootBone);
}
VELMORA_REGISTER_COMPONENT(SkinnedMeshRenderer)

const ModelData* SkinnedMeshRenderer::Model() const {
    const RenderAssets* assets = GetWorld().Service<RenderAssets>();
    return assets ? assets->GetModel(mesh) : nullptr;
}

bool SkinnedMeshRenderer::Bind() const {
    const ModelData* model = Model();
    if (!model) return false;
    // Bones stay as found until the model pointer changes; a new rootBone alone does not bind
    // again.
    if (model == bound_) return true;
    bound_ = model;
    GameObject* root = rootBone.Get();
    if (!root) {
        Transform* parent = GetTransform().Parent();
        root = parent ? &parent->Owner() : &Object();
    }
    bones_.assign(model->joints.size(), ObjectRef{});
    size_t missing = 0;
    const std::string* first = nullptr;
    for (size_t j = 0; j < model->joints.size(); ++j) {
        const std::string& path = model->joints[j];
        if (path.empty()) {
            bones_[j] = root;
            continue;
        }
        if (Transform* t = root->GetTransform().Find(path)) {
            bones_[j] = &t->Owner();
        } else {
            // Each joint gets an entry, so bones_ keeps the same indices as the model's joints and
            // inverseBind.
            bones_[j] = root;
            if (missing++ == 0) first = &path;
        }
    }
    if (missing > 0 && !warned_) {
        warned_ = true;
        LOG_WARN("SkinnedMeshRenderer on '%s': field 'mesh': %zu joint(s) of the model are not under '%s' "
                 "(first: '%s'); those parts follow '%s'",
                 Object().Path().c_str(), missing, root->Path().c_str(), first->c_str(), root->Path().c_str());
    }
    // The body's box as bound, in this renderer's space.
    const Mat4 toLocal = InverseAffine(GetTransform().LocalToWorld());
    bool any = false;
    for (const ModelVertex& v : model->lods.front().vertices) {
        // Only the first joint of a vertex is used, clamped to the last bone. With no bones the
        // subtraction wraps to the largest value, and the empty test below prevents the lookup.
        const size_t j = std::min<size_t>(size_t(v.joints[0]), bones_.size() - 1);
        Vec3 p = v.position;
        if (!bones_.empty())
            if (GameObject* b = bones_[j].Get())
                p = (toLocal * b->GetTransform().LocalToWorld() * model->inverseBind[j]).TransformPoint(p);
        // The first vertex starts the box, so the origin is not drawn into it.
        if (!any) bounds_ = {p, {}};
        else bounds_.Encapsulate(p);
        any = true;
    }
    // Clips swing limbs beyond the rest pose: a margin of a quarter of the size, at least 20 cm.
    const float margin = std::max(0.2f, 0.25f * std::max({bounds_.extents.x, bounds_.extents.y, bounds_.extents.z}));
    // Half extents of 0.4, 0.9 and 0.2 give a margin of 0.225 and become 0.625, 1.125 and 0.425.
    bounds_.extents += Vec3{margin, margin, margin};
    // World bounds cached before binding came from the fallback box and must be dropped.
    // WorldBounds stores its version after calling LocalBounds, so this reset does not undo its
    // result.
    const_cast<SkinnedMeshRenderer*>(this)->ShapeChanged();
    return true;
}

bool SkinnedMeshRenderer::JointMatrices(std::span<Mat4> out) const {
    if (!Bind() || !bound_->Skinned() || out.size() < bones_.size()) return false;
    const Mat4& self = GetTransform().LocalToWorld();
    for (size_t j = 0; j < bones_.size(); ++j) {
        // A bone whose reference yields null falls back to the renderer's own placement.
        GameObject* b = bones_[j].Get();
        out[j] = (b ? b->GetTransform().LocalToWorld() : self) * bound_->inverseBind[j];
    }
    return true;
}

Bounds SkinnedMeshRenderer::LocalBounds() const {
    if (Bind() && bound_->Skinned()) return bounds_;
    return MeshRenderer::LocalBounds();
}

} // namespace platform
