#pragma once
// Placement of an object in its parent's space, and its place in the hierarchy.
//
// Local position, rotation and scale are the stored truth; world values are
// derived and cached, recomputed on first read after the object or one of its
// parents moved. Version() changes whenever the world placement may have
// changed, so systems that mirror placements (colliders, agents, the renderer)
// can skip objects that stood still.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class GameObject;

enum class Space : uint8_t { Self, World };

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& Owner() const { return *owner_; }

    // ---- local placement ----
    Vec3 LocalPosition() const { return localPos_; }
    Quat LocalRotation() const { return localRot_; }
    Vec3 LocalScale() const { return localScale_; }
    Vec3 LocalEulerAngles() const { return localRot_.EulerAngles(); }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat r);
    void SetLocalScale(Vec3 s);
    /// All three at once: one change for the children to follow (animation writes bones this way).
    void SetLocalPose(Vec3 p, Quat r, Vec3 s);
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }

    // ---- world placement ----
    Vec3 Position() const;
    Quat Rotation() const;
    /// World scale as the product of the scales up the hierarchy (exact without rotated, non-uniform parents).
    Vec3 LossyScale() const;
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetPosition(Vec3 p);
    void SetRotation(Quat r);
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    void SetPositionAndRotation(Vec3 p, Quat r);
    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const { return InverseAffine(LocalToWorld()); }

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }

    Vec3 TransformPoint(Vec3 local) const { return LocalToWorld().TransformPoint(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return WorldToLocal().TransformPoint(world); }
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Inverse(Rotation()) * world; }

    // ---- motion ----
    /// Moves by `delta`, measured in the object's own axes (Self) or the world's.
    void Translate(Vec3 delta, Space space = Space::Self);
    /// Turns by Euler angles (degrees), about the object's own axes (Self) or the world's.
    void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
    /// Turns so that forward points at `target` and up is as near `worldUp` as it can be.
    void LookAt(Vec3 target, Vec3 worldUp = Vec3::Up());

    // ---- hierarchy ----
    Transform* Parent() const { return parent_; }
    Transform& Root();
    size_t ChildCount() const { return children_.size(); }
    /// Child by index in sibling order; nullptr when out of range.
    Transform* GetChild(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    std::span<Transform* const> Children() const { return children_; }
    /// Child found by name, or by a path of names separated by '/' ("Panel/Button"); nullptr if none.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const; ///< true for itself, a child, a grandchild...
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    /// Re-parents. With worldPositionStays the world placement is kept (the local one is
    /// recomputed), otherwise the local one is. Refused, with a warning, under itself or its
    /// own descendant, or across a template and a scene object.
    bool SetParent(Transform* parent, bool worldPositionStays = true);

    uint32_t Version() const { return version_; }

private:
    friend class GameObject;
    friend class World;
    void MarkDirty();
    void UpdateWorld() const;
    void DetachFromParent();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPos_{};
    Quat localRot_{};
    Vec3 localScale_{1, 1, 1};

    mutable bool dirty_ = true;
    mutable Vec3 worldPos_{};
    mutable Quat worldRot_{};
    mutable Vec3 worldScale_{1, 1, 1};
    mutable Mat4 localToWorld_{};
    uint32_t version_ = 0;
};

} // namespace platform
