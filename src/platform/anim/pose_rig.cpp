/*
 * Mixes sampled clips into one pose per bone and writes it to a character's transforms relative to
 * their rest pose. Bind captures the rest pose; after that an update runs Begin, then for each
 * layer its Add calls followed by EndLayer, and finally Write. Add gathers weighted sums in
 * layer_, EndLayer turns them into averages and lays them over pos_, rot_ and scale_, and Write
 * applies the result. All these arrays share the bone order of PoseClips::BonePaths().
 */
#include "platform/anim/pose_rig.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace platform {

void PoseRig::Accum::Resize(size_t n) {
    pos.assign(n, {});
    scale.assign(n, {});
    rot.assign(n, {});
    cover.assign(n, 0);
}

size_t PoseRig::Bind(GameObject& root, std::shared_ptr<const PoseClips> clips, std::span<const NameId> layers) {
    // Must come before the transforms are read: it puts bones of an earlier binding back at rest,
    // so a posed frame is not captured as the new rest pose.
    Unbind();
    if (!clips) return 0;
    clips_ = std::move(clips);
    const auto paths = clips_->BonePaths();
    bones_.resize(paths.size());
    size_t missing = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        Bone& b = bones_[i];
        Transform* t = root.GetTransform().Find(paths[i]);
        // A missing bone keeps its slot, since tracks refer to bones by index. Its object stays
        // unset and Write passes over it.
        if (!t) {
            if (missing++ == 0) firstMissing_ = paths[i];
            continue;
        }
        b.object = &t->Owner();
        b.restPos = b.lastPos = t->LocalPosition();
        b.restRot = b.lastRot = t->LocalRotation();
        b.restScale = b.lastScale = t->LocalScale();
    }
    masks_.assign(layers.size(), {});
    for (size_t l = 0; l < layers.size(); ++l) {
        for (const PoseMask& m : clips_->Masks()) {
            if (m.layer != layers[l]) continue;
            std::vector<float>& mask = masks_[l];
            // Once a layer has a mask, bones start excluded and are let in by prefix. Layers
            // without one keep an empty vector, which EndLayer reads as no restriction.
            mask.assign(paths.size(), 0.0f);
            for (size_t i = 0; i < paths.size(); ++i)
                for (const std::string& prefix : m.bones) {
                    const std::string& p = paths[i];
                    // The slash test stops matches in the middle of a name: "Hips/Spine" covers
                    // "Hips/Spine/Chest" but not "Hips/Spine2".
                    if (p == prefix || (p.size() > prefix.size() && p.compare(0, prefix.size(), prefix) == 0 &&
                                        p[prefix.size()] == '/'))
                        mask[i] = 1.0f;
                }
        }
    }
    layer_.Resize(paths.size());
    pos_.assign(paths.size(), {});
    scale_.assign(paths.size(), {1, 1, 1});
    rot_.assign(paths.size(), Quat::Identity());
    return missing;
}

void PoseRig::Unbind() {
    for (Bone& b : bones_) {
        GameObject* o = b.object.Get();
        if (!o) continue;
        Transform& t = o->GetTransform();
        t.SetLocalPosition(b.restPos);
        t.SetLocalRotation(b.restRot);
        t.SetLocalScale(b.restScale);
    }
    clips_.reset();
    bones_.clear();
    masks_.clear();
    firstMissing_.clear();
}

// Starts from the rest pose: no offset, no turn, scale 1. Bones that no layer touches end up
// there.
void PoseRig::Begin() {
    const size_t n = bones_.size();
    for (size_t i = 0; i < n; ++i) {
        pos_[i] = {};
        scale_[i] = {1, 1, 1};
        rot_[i] = Quat::Identity();
    }
    for (size_t i = 0; i < n; ++i) {
        layer_.pos[i] = {};
        layer_.scale[i] = {};
        layer_.rot[i] = {};
        layer_.cover[i] = 0;
    }
    layerWeightSum_ = 0;
}

void PoseRig::Add(int32_t clipIndex, float time, float weight) {
    if (!clips_ || weight <= 0 || clipIndex < 0 || static_cast<size_t>(clipIndex) >= clips_->Clips().size()) return;
    const PoseClip& clip = clips_->Clips()[clipIndex];
    // Counted even for bones the clip does not name; EndLayer compares this total with each bone's
    // own cover.
    layerWeightSum_ += weight;
    for (const PoseTrack& track : clip.tracks) {
        const uint32_t b = track.bone;
        // Channels a track leaves out are at rest for this clip: no offset, no turn, scale 1.
        if (!track.position.Empty())
            layer_.pos[b] += SampleKeys(track.position, time, clip.interpolation, Vec3{}) * weight;
        const Vec3 s = track.scale.Empty() ? Vec3{1, 1, 1} : SampleKeys(track.scale, time, clip.interpolation, Vec3{1, 1, 1});
        layer_.scale[b] += s * weight;
        const Quat q = track.rotation.Empty() ? Quat::Identity() : SampleKeys(track.rotation, time, clip.interpolation);
        Q4& r = layer_.rot[b];
        // Keep the sum on one hemisphere so opposite signs of one rotation do not cancel.
        const float sign = (r.x * q.x + r.y * q.y + r.z * q.z + r.w * q.w) < 0 ? -weight : weight;
        r.x += q.x * sign;
        r.y += q.y * sign;
        r.z += q.z * sign;
        r.w += q.w * sign;
        layer_.cover[b] += weight;
    }
}

void PoseRig::EndLayer(size_t layer, float weight) {
    const size_t n = bones_.size();
    const float total = layerWeightSum_;
    const std::vector<float>* mask = layer < masks_.size() && !masks_[layer].empty() ? &masks_[layer] : nullptr;
    for (size_t i = 0; i < n; ++i) {
        const float cover = layer_.cover[i];
        if (cover <= 0 || total <= 0) continue;
        float f;
        Vec3 p, s;
        Q4 r = layer_.rot[i];
        // Take two clips at weight 0.5, one of which moves a bone by 1. Layer 0 averages over the
        // total and gets 0.5, as the other clip means rest. A higher layer averages over the cover
        // and gets 1, but applies it at strength 0.5, so the pose below shows through.
        if (layer == 0) {
            // Clips of the layer that do not name this bone hold it at rest.
            const float rest = total - cover;
            p = layer_.pos[i] / total;
            s = (layer_.scale[i] + Vec3{rest, rest, rest}) / total;
            // Rest is the identity rotation, which has w = 1 or, equally, -1. Taking the sign of
            // r.w adds to the sum instead of cancelling it.
            const float sign = r.w < 0 ? -rest : rest;
            r.w += sign;
            f = std::clamp(weight, 0.0f, 1.0f) * (mask ? (*mask)[i] : 1.0f);
        } else {
            p = layer_.pos[i] / cover;
            s = layer_.scale[i] / cover;
            f = std::clamp(weight, 0.0f, 1.0f) * (mask ? (*mask)[i] : 1.0f) * std::min(1.0f, cover / total);
        }
        if (f > 0) {
            const float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
            Quat q = len > 1e-8f ? Quat{r.x / len, r.y / len, r.z / len, r.w / len} : Quat::Identity();
            pos_[i] = Lerp(pos_[i], p, f);
            scale_[i] = Lerp(scale_[i], s, f);
            if (f >= 1) {
                rot_[i] = q;
            } else {
                const Quat& a = rot_[i];
                const float d = a.x * q.x + a.y * q.y + a.z * q.z + a.w * q.w;
                // Flips q when it lies on the opposite sign, so the mix takes the short way round;
                // Normalize then restores unit length.
                const float fb = d < 0 ? -f : f;
                const float fa = 1 - f;
                Quat m{a.x * fa + q.x * fb, a.y * fa + q.y * fb, a.z * fa + q.z * fb, a.w * fa + q.w * fb};
                rot_[i] = Normalize(m);
            }
        }
        // Empties the sums so that the next layer can start with Add directly, without another
        // Begin.
        layer_.pos[i] = {};
        layer_.scale[i] = {};
        layer_.rot[i] = {};
        layer_.cover[i] = 0;
    }
    layerWeightSum_ = 0;
}

void PoseRig::Write() {
    const size_t n = bones_.size();
    for (size_t i = 0; i < n; ++i) {
        Bone& b = bones_[i];
        GameObject* o = b.object.Get();
        if (!o) continue;
        const Vec3 p = b.restPos + pos_[i];
        const Quat q = b.restRot * rot_[i];
        const Vec3 s{b.restScale.x * scale_[i].x, b.restScale.y * scale_[i].y, b.restScale.z * scale_[i].z};
        // Compares with what the rig last wrote, not with the live transform, so an unchanged pose
        // costs no transform update.
        if (p == b.lastPos && q == b.lastRot && s == b.lastScale) continue;
        b.lastPos = p;
        b.lastRot = q;
        b.lastScale = s;
        o->GetTransform().SetLocalPose(p, q, s);
    }
}

} // namespace platform
