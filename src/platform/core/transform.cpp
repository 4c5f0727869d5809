/*
 * Derives world placement lazily from the local pose. Setters write local fields and finish in
 * MarkDirty, which flags the whole subtree; world reads of a parented object go through
 * UpdateWorld, which refreshes the ancestors first and then this node's cache. World-space setters
 * convert into the parent's space and join the same path. Re-parenting changes parent_ and the
 * parent's child list together, then marks the subtree dirty.
 */
#include "platform/core/transform.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace platform {

// Walks the whole subtree even where a child is already dirty, because version_ has to change for
// each of them on every move.
void Transform::MarkDirty() {
    // Children inherit the change: their world placement is derived from ours.
    ++version_;
    dirty_ = true;
    // Only objects held in a tag mirror are noted, and mirrorMoved_ keeps one from being listed
    // again before the next flush.
    if (owner_->mirrorSlot_ != GameObject::kNoMirror && !owner_->mirrorMoved_) owner_->world_->NoteMoved(*owner_);
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
    // A clean node has clean ancestors, since MarkDirty flags every descendant, so stopping here
    // is enough.
    if (!dirty_) return;
    if (parent_) {
        // Must come first: the lines below read the parent's cached fields directly.
        parent_->UpdateWorld();
        worldRot_ = Normalize(parent_->worldRot_ * localRot_);
        worldScale_ = Scale(parent_->worldScale_, localScale_);
        worldPos_ = parent_->localToWorld_.TransformPoint(localPos_);
    } else {
        worldRot_ = localRot_;
        worldScale_ = localScale_;
        worldPos_ = localPos_;
    }
    // The full matrix product keeps the shear that a rotated, non-uniformly scaled parent causes,
    // which separate rotation and scale values cannot express.
    localToWorld_ = parent_ ? parent_->localToWorld_ * Mat4::TRS(localPos_, localRot_, localScale_)
                            : Mat4::TRS(localPos_, localRot_, localScale_);
    dirty_ = false;
}

void Transform::SetLocalPosition(Vec3 p) {
    localPos_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(Quat r) {
    localRot_ = Normalize(r);
    MarkDirty();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkDirty();
}

void Transform::SetLocalPose(Vec3 p, Quat r, Vec3 s) {
    localPos_ = p;
    // Poses arrive unit length already; renormalise only what drifted.
    const float n = r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w;
    // n is the squared length, so a length of 1.0001 gives about 1.0002 and is renormalised.
    localRot_ = n > 0.9999f && n < 1.0001f ? r : Normalize(r);
    localScale_ = s;
    MarkDirty();
}

Vec3 Transform::Position() const {
    if (!parent_) return localPos_; // a root's world placement is its local one
    UpdateWorld();
    return worldPos_;
}

Quat Transform::Rotation() const {
    if (!parent_) return localRot_;
    UpdateWorld();
    return worldRot_;
}

Vec3 Transform::LossyScale() const {
    UpdateWorld();
    return worldScale_;
}

const Mat4& Transform::LocalToWorld() const {
    UpdateWorld();
    return localToWorld_;
}

void Transform::SetPosition(Vec3 p) {
    // Undoes the parent's full matrix: under an unrotated parent at x = 10 with scale 2, world x =
    // 14 becomes local x = 2.
    SetLocalPosition(parent_ ? parent_->WorldToLocal().TransformPoint(p) : p);
}

void Transform::SetRotation(Quat r) {
    // Solves parent * local = r for the local rotation.
    SetLocalRotation(parent_ ? Inverse(parent_->Rotation()) * r : r);
}

// Writes both fields before a single MarkDirty, so the subtree is walked once rather than twice.
void Transform::SetPositionAndRotation(Vec3 p, Quat r) {
    if (parent_) {
        localPos_ = parent_->WorldToLocal().TransformPoint(p);
        localRot_ = Normalize(Inverse(parent_->Rotation()) * r);
    } else {
        localPos_ = p;
        localRot_ = Normalize(r);
    }
    MarkDirty();
}

void Transform::Translate(Vec3 delta, Space space) {
    // Self turns the delta by rotation only, so the object's scale does not lengthen the move.
    Vec3 worldDelta = space == Space::Self ? Rotation() * delta : delta;
    SetPosition(Position() + worldDelta);
}

void Transform::Rotate(Vec3 eulerDegrees, Space space) {
    Quat q = Quat::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(localRot_ * q);
    else
        SetRotation(q * Rotation());
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
    Quat q = Quat::AngleAxis(degrees, axis);
    if (space == Space::Self)
        SetLocalRotation(localRot_ * q);
    else
        SetRotation(q * Rotation());
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
    Vec3 dir = target - Position();
    // The threshold is a squared length: 1e-12 corresponds to a distance of 1e-6.
    if (LengthSquared(dir) < 1e-12f) return; // looking at itself: keep the rotation
    SetRotation(Quat::LookRotation(dir, worldUp));
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// Searches direct children for the first segment and recurses with the rest. Siblings may share a
// name: for "A/B", if the first "A" has no "B", the next "A" is tried. Inactive children are found
// too.
Transform* Transform::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    NameId id = FindName(head);
    if (id == kNoName) return nullptr;
    for (Transform* c : children_) {
        if (c->owner_->NameKey() != id) continue;
        if (slash == std::string_view::npos) return c;
        if (Transform* deeper = c->Find(path.substr(slash + 1))) return deeper;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

size_t Transform::SiblingIndex() const {
    if (!parent_) return 0;
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i] == this) return i;
    return 0;
}

// The index is the final position, clamped to the last one: with A, B, C, moving A to 2 or to 99
// gives B, C, A. Roots are left alone. Placement does not depend on sibling order, so nothing is
// marked dirty.
void Transform::SetSiblingIndex(size_t index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    size_t cur = SiblingIndex();
    if (index >= sib.size()) index = sib.size() - 1;
    sib.erase(sib.begin() + static_cast<long>(cur));
    sib.insert(sib.begin() + static_cast<long>(index), this);
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i] == this) {
            sib.erase(sib.begin() + static_cast<long>(i));
            break;
        }
    parent_ = nullptr;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return true;
    // IsChildOf is true for the object itself, so this also refuses self-parenting; a cycle would
    // make the walks up and down the tree endless.
    if (parent && parent->IsChildOf(*this)) {
        LOG_WARN("Transform '%s': cannot be put under '%s', which is itself or one of its descendants; "
                 "parent unchanged",
                 owner_->Path().c_str(), parent->owner_->Path().c_str());
        return false;
    }
    if (parent && parent->owner_->IsTemplate() != owner_->IsTemplate()) {
        LOG_WARN("Transform '%s': cannot be put under '%s': templates and objects in play do not mix; "
                 "parent unchanged",
                 owner_->Path().c_str(), parent->owner_->Path().c_str());
        return false;
    }
    // World values must be read before detaching, while the old parent still defines them.
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = LossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent) parent->children_.push_back(this);
    if (worldPositionStays) {
        if (parent) {
            localPos_ = parent->WorldToLocal().TransformPoint(wp);
            localRot_ = Normalize(Inverse(parent->Rotation()) * wr);
            Vec3 ps = parent->LossyScale();
            // World scale 6 under a parent scale of 2 becomes local 3. A parent axis of scale 0
            // has no inverse, so that axis is set to 0 instead of dividing.
            localScale_ = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0};
        } else {
            localPos_ = wp;
            localRot_ = wr;
            localScale_ = ws;
        }
    }
    MarkDirty();
    // A root has no parent to switch it off, so it counts as being under an active one.
    owner_->RefreshActive(parent ? parent->owner_->ActiveInHierarchy() : true);
    return true;
}

} // namespace platform
