/*
 * Owns objects in reusable slots, carries their components from Awake to OnDestroy, and runs the
 * frame. A new object takes a slot and, unless it is a template, enters the name and tag indexes;
 * waking it delivers Awake and OnEnable and queues Start for the next RunStarts. Destroy only
 * marks and queues, EndOfFrame performs the teardown, and Compact then purges the lists and
 * releases slots, so raw pointers held in lists stay valid during a frame. Batches hold back
 * waking until a copied tree is complete. Tag mirrors cache the members and positions of a tag for
 * fast reads.
 */
#include "platform/core/world.h"

#include <algorithm>

#include "platform/core/log.h"

namespace platform {

World::World(uint64_t seed) : random_(seed), routines_(clock_) {}

// Teardown frees memory only: systems may already be gone, so no callbacks run.
// Call Clear() first where OnDisable/OnDestroy must be delivered.
World::~World() = default;

// ---------------------------------------------------------------------------
// Creation

GameObject& World::NewObject(std::string_view name, bool isTemplate) {
    GameObject* o;
    if (!freeSlots_.empty()) {
        o = slots_[freeSlots_.back()].get();
        freeSlots_.pop_back();
    } else {
        // Each object sits behind its own pointer, so growing slots_ does not move it and raw
        // GameObject pointers stay valid.
        slots_.push_back(std::unique_ptr<GameObject>(new GameObject(*this)));
        o = slots_.back().get();
        o->slot_ = static_cast<uint32_t>(slots_.size() - 1);
    }
    o->alive = true;
    // Objects and components draw from one rising counter. Index buckets are sorted by this
    // serial, which makes them follow creation order.
    o->serial_ = nextSerial_++;
    o->template_ = isTemplate;
    o->name_ = InternName(name);
    static const NameId untagged = InternName("Untagged");
    o->tag_ = untagged;
    o->layer_ = 0;
    o->activeSelf_ = true;
    // Starts inactive; CreateObject and CopyTree settle the real state afterwards through
    // SetParent or RefreshActive.
    o->activeInHierarchy_ = false;
    o->destroyPending_ = false;
    o->wakeQueued_ = false;
    // Has to be reset before MarkDirty below, which would otherwise note a move on behalf of the
    // slot's previous holder.
    o->mirrorSlot_ = GameObject::kNoMirror;
    o->mirrorMoved_ = false;
    Transform& t = o->transform_;
    t.parent_ = nullptr;
    // A reused slot keeps a short child list's room; a long one is given back, or over many
    // scene loads every slot would come to hold room for the largest family it ever had.
    if (t.children_.capacity() > 16) std::vector<Transform*>().swap(t.children_);
    else t.children_.clear();
    t.localPos_ = {};
    t.localRot_ = {};
    t.localScale_ = {1, 1, 1};
    t.MarkDirty();
    // Templates are left out of objects_, the live count and both indexes here, so look-ups do not
    // meet them.
    if (!isTemplate) {
        objects_.push_back(o);
        ++liveObjects_;
        IndexAdd(byName_, o->name_, *o);
        IndexAdd(byTag_, o->tag_, *o);
    }
    return *o;
}

// A parent that is a template or already destroyed is ignored and the object becomes a root. Under
// a valid parent it keeps its local pose, so it starts at the parent's origin.
GameObject& World::CreateObject(std::string_view name, Transform* parent) {
    GameObject& o = NewObject(name, false);
    if (parent && !parent->Owner().IsTemplate() && parent->Owner().alive)
        o.transform_.SetParent(parent, false);
    else
        o.RefreshActive(true);
    return o;
}

GameObject& World::CreateTemplate(std::string_view name) { return NewObject(name, true); }

void World::Register(Component& c) {
    c.serial_ = nextSerial_++;
    GameObject& o = *c.owner_;
    if (o.template_) return; // templates are never updated; their copies register
    uint32_t hooks = c.type_->hooks;
    // Components without a given hook stay out of its list and cost that pass nothing. Appending
    // keeps the lists in creation order.
    if (hooks & kHookUpdate) update_.push_back(&c);
    if (hooks & kHookLateUpdate) lateUpdate_.push_back(&c);
    if (hooks & kHookGUI) gui_.push_back(&c);
    // Wakes the whole object, but components already awake and enabled are passed over by awoken_
    // and by the check in Enable.
    if (o.activeInHierarchy_) Wake(o);
}

// Delivers Awake once in a component's life, then OnEnable, one component at a time: the first
// component is enabled before the second one awakes. Inside a batch the object is only queued, and
// wakeQueued_ keeps it from being queued twice.
void World::Wake(GameObject& o) {
    if (batchDepth_ > 0) {
        if (!o.wakeQueued_) {
            o.wakeQueued_ = true;
            pendingWake_.push_back(&o);
        }
        return;
    }
    // Callbacks may add components to this object: index loop, size re-read.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.destroyed_ || c.dying_) continue;
        if (!c.awoken_) {
            c.awoken_ = true;
            c.Awake();
        }
        if (!o.activeInHierarchy_) return; // Awake switched the object off
        Enable(c);
    }
}

void World::Sleep(GameObject& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        Disable(c);
        // Disable alone leaves routines running; they are stopped here because the whole object
        // goes inactive, including those of components that were not enabled.
        routines_.StopAll(c);
    }
}

void World::Enable(Component& c) {
    // liveEnabled_ means OnEnable was delivered and OnDisable is still owed. Testing it here and
    // setting it before the callback keeps the two paired, even if the callback leads back to this
    // method.
    if (c.liveEnabled_ || !c.enabled_ || !c.awoken_ || c.destroyed_ || c.dying_) return;
    if (!c.owner_->activeInHierarchy_) return;
    c.liveEnabled_ = true;
    c.OnEnable();
    QueueStart(c);
}

void World::Disable(Component& c) {
    if (!c.liveEnabled_) return;
    // Cleared before the callback, so a Disable reached from within OnDisable does nothing.
    c.liveEnabled_ = false;
    c.OnDisable();
}

void World::QueueStart(Component& c) {
    // started_ limits Start to once in a component's life, however often it is enabled;
    // startQueued_ limits it to one place in the queue.
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    startQueue_.push_back(&c);
}

void World::EndBatch() {
    // Batches nest, and only the outermost end wakes anything: depth 2 drops to 1 and returns,
    // depth 1 drops to 0 and goes on. An end without a begin is ignored.
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    // Objects woken here may create more (and queue them): index loop.
    for (size_t i = 0; i < pendingWake_.size(); ++i) {
        GameObject& o = *pendingWake_[i];
        o.wakeQueued_ = false;
        // The object may have been destroyed or switched off since it was queued, so its state is
        // tested again.
        if (o.alive && o.activeInHierarchy_) Wake(o);
    }
    pendingWake_.clear();
}

// ---------------------------------------------------------------------------
// Copies

namespace {

// Translates pointers from originals to their copies by binary search, so both vectors must be
// sorted by original address. It holds them by reference: they must outlive it and stay unchanged
// while it is used. A pointer to something outside the copied tree comes back unchanged, so the
// copy goes on sharing that target.
class TreeRemap final : public RefRemap {
public:
    TreeRemap(const std::vector<std::pair<const GameObject*, GameObject*>>& objects,
              const std::vector<std::pair<const Component*, Component*>>& components)
        : objects_(objects), components_(components) {}

    GameObject* MapObject(GameObject* original) const override {
        auto it = std::lower_bound(objects_.begin(), objects_.end(), original,
                                   [](const auto& p, const GameObject* o) { return p.first < o; });
        return it != objects_.end() && it->first == original ? it->second : original;
    }
    Component* MapComponent(Component* original) const override {
        auto it = std::lower_bound(components_.begin(), components_.end(), original,
                                   [](const auto& p, const Component* c) { return p.first < c; });
        return it != components_.end() && it->first == original ? it->second : original;
    }

private:
    const std::vector<std::pair<const GameObject*, GameObject*>>& objects_;
    const std::vector<std::pair<const Component*, Component*>>& components_;
};

} // namespace

// Copies one object, its components and then its children, appending each original and its copy to
// the pair lists. The caller clears those lists beforehand and remaps references afterwards; until
// then, cloned components may still refer to the originals.
GameObject* World::CopyTree(const GameObject& original, Transform* parent, bool isTemplate) {
    GameObject& copy = NewObject(original.Name(), isTemplate);
    copyObjects_.emplace_back(&original, &copy);
    copy.SetTag(original.Tag());
    copy.layer_ = original.layer_;
    copy.activeSelf_ = original.activeSelf_;
    // The local fields are written directly because SetParent below, called with
    // worldPositionStays false, keeps them and marks the transform dirty.
    copy.transform_.localPos_ = original.transform_.localPos_;
    copy.transform_.localRot_ = original.transform_.localRot_;
    copy.transform_.localScale_ = original.transform_.localScale_;
    if (parent)
        copy.transform_.SetParent(parent, false);
    else
        copy.RefreshActive(true);

    for (Component* src : original.components_) {
        if (src->destroyed_) continue;
        const ComponentType& type = *src->type_;
        // Cloning is preferred because it carries the field values over; a type with only create
        // yields a fresh component without them.
        Component* c = type.clone ? type.clone(*src) : (type.create ? type.create() : nullptr);
        if (!c) {
            LOG_WARN("Instantiate '%s': component '%s' cannot be copied; left out", original.Path().c_str(),
                     type.name.c_str());
            continue;
        }
        // The copy constructor copied the engine's bookkeeping too: start it afresh.
        c->routineCount_ = 0;
        c->enabled_ = src->enabled_;
        // The copy has its own life: with these flags cleared it receives its own Awake, OnEnable
        // and Start, whatever stage the original had reached.
        c->awoken_ = c->started_ = c->liveEnabled_ = c->startQueued_ = false;
        c->destroyed_ = c->dying_ = false;
        copyComponents_.emplace_back(src, c);
        copy.Attach(c, type);
    }
    for (const Transform* child : original.transform_.children_)
        CopyTree(child->Owner(), &copy.transform_, isTemplate);
    return &copy;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
    if (!original.alive) {
        LOG_WARN("Instantiate: the original object was destroyed; nothing copied");
        return nullptr;
    }
    // An unusable parent does not stop the copy; it becomes a root instead.
    if (parent && (parent->Owner().IsTemplate() || !parent->Owner().alive)) parent = nullptr;
    copyObjects_.clear();
    copyComponents_.clear();
    // Holds back Awake until EndBatch, when the tree is complete and its references have been
    // remapped.
    BeginBatch();
    GameObject* root = CopyTree(original, parent, false);
    std::string cloneName = original.Name();
    cloneName += "(Clone)";
    root->SetName(cloneName);

    // Sorted by original address, as TreeRemap's binary search requires.
    std::sort(copyObjects_.begin(), copyObjects_.end());
    std::sort(copyComponents_.begin(), copyComponents_.end());
    TreeRemap remap(copyObjects_, copyComponents_);
    // Walks up the base types as well, so references declared in a base class are remapped too. A
    // reference from one copied child to its sibling ends up at the copied sibling.
    for (auto& [src, c] : copyComponents_)
        for (const ComponentType* t = c->type_; t; t = t->base)
            for (const RefSlot& slot : t->refSlots) slot.remap(*c, slot.offset, remap);
    EndBatch();
    return root;
}

GameObject* World::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
    // Place before waking, so Awake and OnEnable see the final placement.
    BeginBatch();
    // The inner call raises the batch depth to at least 2 and lowers it again without waking
    // anything, which leaves room to set the world placement first.
    GameObject* root = Instantiate(original, parent);
    if (root) root->transform_.SetPositionAndRotation(position, rotation);
    EndBatch();
    return root;
}

// ---------------------------------------------------------------------------
// Destruction

void World::MarkDestroyPending(GameObject& o) {
    // The whole subtree is marked at once, so look-ups and hook passes skip it for the rest of the
    // frame, although OnDestroy comes only at the end.
    o.destroyPending_ = true;
    // The mirror caches its members, so it has to be rebuilt without this object.
    if (!o.template_) MirrorStale(o.tag_);
    for (Component* c : o.components_) c->dying_ = true;
    for (Transform* child : o.transform_.children_) MarkDestroyPending(child->Owner());
}

void World::Destroy(GameObject* object, float delay) {
    // Ignoring pending objects keeps each one in the queue at most once.
    if (!object || !object->alive || object->destroyPending_) return;
    if (delay > 0) {
        // Until the time comes the object stays fully live and is not marked pending. With delay 2
        // requested at time 10, the first EndOfFrame at time 12 or later destroys it.
        delayedDestroy_.push_back({ObjectRef(object), clock_.Time() + delay});
        return;
    }
    MarkDestroyPending(*object);
    destroyQueue_.push_back(object);
}

void World::Destroy(Component* component) {
    if (!component || component->destroyed_ || component->dying_) return;
    component->dying_ = true;
    componentDestroyQueue_.push_back(component);
}

// Delivers OnDisable, then OnDestroy if the component ever awoke. Routines are stopped last, which
// also catches those begun by the two handlers. The component is only flagged here: it stays in
// its object's list, which is why loops over components_ test destroyed_, and Compact deletes it
// along with the object.
void World::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    Disable(c);
    if (c.awoken_) c.OnDestroy();
    routines_.StopAll(c);
    c.destroyed_ = true;
    listsDirty_ = true;
}

// Tears down a subtree from the leaves up. The object is unhooked from systems, indexes and
// parent, but its memory stays until Compact because queues and hook lists may still point at it.
// A second call returns at once, so an object queued separately from its parent does no harm.
void World::DestroyNow(GameObject& o) {
    if (!o.alive) return;
    o.destroyPending_ = true;
    // Children go first; each one unhooks itself from our list.
    while (!o.transform_.children_.empty()) {
        GameObject& child = o.transform_.children_.back()->Owner();
        DestroyNow(child);
        if (!o.transform_.children_.empty() && &o.transform_.children_.back()->Owner() == &child)
            o.transform_.children_.pop_back(); // defensive: never loop on a child that stayed
    }
    // All components are disabled before the first OnDestroy, so each OnDisable runs while its
    // neighbours have not yet been torn down by this loop.
    for (size_t i = 0; i < o.components_.size(); ++i) Disable(*o.components_[i]);
    // From here on Enable refuses these components, so an OnDestroy handler cannot bring one back.
    o.activeInHierarchy_ = false;
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.destroyed_) continue;
        c.dying_ = true;
        if (c.awoken_) c.OnDestroy();
        routines_.StopAll(c);
        c.destroyed_ = true;
    }
    // Systems are told while the object still has its name, tag and parent.
    for (FrameSystem* s : systems_) s->OnObjectDestroyed(o);
    if (!o.template_) {
        // Removal searches by key and serial, so it must happen while both still hold the values
        // the object was filed under.
        IndexRemove(byName_, o.name_, o);
        IndexRemove(byTag_, o.tag_, o);
        --liveObjects_;
        ++deadInObjects_;
    }
    o.transform_.DetachFromParent();
    o.alive = false;
    // Distinguishes this holder of the slot from the next one.
    ++o.generation;
    listsDirty_ = true;
    // Not yet a free slot: reusing it now would let old list entries point at a different object.
    pendingFree_.push_back(o.slot_);
}

// Must not run while a hook list is being walked, since it shrinks the lists and deletes
// components; Frame reaches it only after its passes. Erasing keeps the remaining entries in
// creation order. The flag and the counter spare the scans when nothing died.
void World::Compact() {
    if (listsDirty_) {
        auto gone = [](Component* c) { return c->destroyed_; };
        std::erase_if(update_, gone);
        std::erase_if(lateUpdate_, gone);
        std::erase_if(gui_, gone);
        std::erase_if(startQueue_, gone);
        listsDirty_ = false;
    }
    if (deadInObjects_ > 0) {
        std::erase_if(objects_, [](GameObject* o) { return !o->alive; });
        deadInObjects_ = 0;
    }
    // Only now, with no list pointing at them, can the slots be reused.
    for (uint32_t slot : pendingFree_) {
        GameObject& o = *slots_[slot];
        for (Component* c : o.components_) delete c;
        o.components_.clear();
        // serial_ still belongs to the dead object here; NewObject overwrites it when the slot is
        // used again.
        faults_.ForgetObject(o.serial_);
        freeSlots_.push_back(slot);
    }
    pendingFree_.clear();
}

void World::Clear() {
    // OnDestroy may create objects and grow objects_, hence the index and the size read on every
    // turn. Only roots are picked, as children go down with them.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i];
        if (o->alive && !o->transform_.parent_) DestroyNow(*o);
    }
    // Templates are not kept in objects_, so they have to be found through the slots.
    for (auto& slot : slots_)
        if (slot->alive && slot->template_ && !slot->transform_.parent_) DestroyNow(*slot);
    // The queues may point at objects destroyed above, so they are emptied before Compact frees
    // the slots.
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    delayedDestroy_.clear();
    pendingWake_.clear();
    Compact();
}

// ---------------------------------------------------------------------------
// Look-ups

void World::IndexAdd(Index& index, NameId key, GameObject& o) {
    if (key == kNoName) return;
    if (&index == &byTag_) MirrorStale(key);
    auto& bucket = index[key];
    // Creation order: usually an append; a rename or re-tag inserts by serial.
    if (bucket.empty() || bucket.back().serial < o.serial_) {
        bucket.push_back({&o, o.serial_});
        return;
    }
    // With serials 3 and 7 present, a renamed object with serial 5 goes between them.
    auto it = std::lower_bound(bucket.begin(), bucket.end(), o.serial_,
                               [](const IndexEntry& e, uint64_t s) { return e.serial < s; });
    bucket.insert(it, {&o, o.serial_});
}

void World::IndexRemove(Index& index, NameId key, GameObject& o) {
    if (&index == &byTag_) MirrorStale(key);
    auto found = index.find(key);
    if (found == index.end()) return;
    auto& bucket = found->second;
    // Finds the entry by serial, then checks the object itself; one that was not filed under this
    // key is passed over quietly.
    auto it = std::lower_bound(bucket.begin(), bucket.end(), o.serial_,
                               [](const IndexEntry& e, uint64_t s) { return e.serial < s; });
    if (it != bucket.end() && it->object == &o) bucket.erase(it);
}

// Buckets run in creation order, so this returns the oldest object that is active and not about to
// be destroyed.
const GameObject* World::FirstActive(const Index& index, NameId key) const {
    if (key == kNoName) return nullptr;
    auto found = index.find(key);
    if (found == index.end()) return nullptr;
    for (const IndexEntry& e : found->second)
        if (e.object->activeInHierarchy_ && !e.object->destroyPending_) return e.object;
    return nullptr;
}

// "Enemy" gives the oldest active object of that name, "Level/Enemy" one whose parent is "Level"
// at any depth, and "/Level/Enemy" one whose "Level" is a root. The index supplies candidates for
// the last segment, so only objects with that name are examined.
GameObject* World::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    bool anchored = path.front() == '/';
    if (anchored) path.remove_prefix(1);
    size_t last = path.rfind('/');
    if (last == std::string_view::npos && !anchored)
        return const_cast<GameObject*>(FirstActive(byName_, FindName(path)));
    std::string_view leaf = last == std::string_view::npos ? path : path.substr(last + 1);
    std::string_view rest = last == std::string_view::npos ? std::string_view() : path.substr(0, last);
    auto found = byName_.find(FindName(leaf));
    if (found == byName_.end()) return nullptr;
    for (const IndexEntry& e : found->second) {
        GameObject* o = e.object;
        if (!o->activeInHierarchy_ || o->destroyPending_) continue;
        // Walk up, matching the path's segments from the right.
        const Transform* t = o->transform_.Parent();
        std::string_view r = rest;
        bool ok = true;
        // For "A/B/C" the candidate is a C and rest is "A/B": its parent must be B, and B's parent
        // A.
        while (!r.empty()) {
            size_t cut = r.rfind('/');
            std::string_view seg = cut == std::string_view::npos ? r : r.substr(cut + 1);
            r = cut == std::string_view::npos ? std::string_view() : r.substr(0, cut);
            if (!t || t->Owner().Name() != seg) {
                ok = false;
                break;
            }
            t = t->Parent();
        }
        // After the last segment t is the next ancestor up; an anchored path needs none to be
        // left.
        if (ok && (!anchored || !t)) return o;
    }
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    return const_cast<GameObject*>(FirstActive(byTag_, FindName(tag)));
}

void World::FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    out.clear();
    NameId key = FindName(tag);
    if (key == kNoName) return;
    auto found = byTag_.find(key);
    if (found == byTag_.end()) return;
    for (const IndexEntry& e : found->second)
        if (e.object->activeInHierarchy_ && !e.object->destroyPending_) out.push_back(e.object);
}

// Called from Transform::MarkDirty. Only the fact is recorded, so an object moved several times
// between two reads has its position worked out once.
void World::NoteMoved(GameObject& o) {
    o.mirrorMoved_ = true;
    movedMirrored_.push_back(&o);
}

void World::FlushMoved() {
    for (GameObject* o : movedMirrored_) {
        // Cleared whatever the checks below decide, so the next move is noted again.
        o->mirrorMoved_ = false;
        if (o->mirrorSlot_ == GameObject::kNoMirror || o->tag_ >= mirrors_.size() || !mirrors_[o->tag_]) continue;
        TagMirror& m = *mirrors_[o->tag_];
        // A stale mirror is refilled completely at its next read, so patching it would be wasted.
        if (m.stale) continue;
        // The membership may have changed since the move was noted; the position is written only
        // if the slot still holds this object.
        if (o->mirrorSlot_ < m.objects.size() && m.objects[o->mirrorSlot_] == o)
            m.positions[o->mirrorSlot_] = o->transform_.Position();
    }
    movedMirrored_.clear();
}

World::TaggedView World::Tagged(std::string_view tag) { return Tagged(FindName(tag)); }

World::TaggedView World::Tagged(NameId tag) {
    if (tag == kNoName) return {};
    // Mirrors are indexed directly by name id, so tag 40 needs at least 41 places. Each mirror is
    // allocated separately and stays put when the vector grows.
    if (tag >= mirrors_.size()) mirrors_.resize(tag + 1);
    if (!mirrors_[tag]) mirrors_[tag] = std::make_unique<TagMirror>();
    TagMirror& m = *mirrors_[tag];
    if (m.stale) {
        // Let go of the old members first (a slot may since hold another object: check the tag).
        for (size_t i = 0; i < m.objects.size(); ++i)
            if (m.objects[i]->tag_ == tag && m.objects[i]->mirrorSlot_ == i) m.objects[i]->mirrorSlot_ = GameObject::kNoMirror;
        m.objects.clear();
        m.positions.clear();
        auto found = byTag_.find(tag);
        if (found != byTag_.end())
            for (const IndexEntry& e : found->second)
                if (e.object->activeInHierarchy_ && !e.object->destroyPending_) {
                    // Storing the slot is what makes later moves of this object reach NoteMoved
                    // and be patched in.
                    e.object->mirrorSlot_ = static_cast<uint32_t>(m.objects.size());
                    m.objects.push_back(e.object);
                    m.positions.push_back(e.object->transform_.Position());
                }
        m.stale = false;
    } else if (!movedMirrored_.empty()) {
        // The members are still right, so only the positions of objects that moved are refreshed.
        FlushMoved();
    }
    return {m.objects, m.positions};
}

size_t World::CountWithTag(std::string_view tag) const {
    NameId key = FindName(tag);
    auto found = byTag_.find(key);
    if (key == kNoName || found == byTag_.end()) return 0;
    size_t n = 0;
    for (const IndexEntry& e : found->second)
        if (e.object->activeInHierarchy_ && !e.object->destroyPending_) ++n;
    return n;
}

// ---------------------------------------------------------------------------
// Systems

void World::AddSystem(FrameSystem& system) {
    // A system is added once and keeps its place: every stage of the frame calls systems in the
    // order they were added.
    if (std::find(systems_.begin(), systems_.end(), &system) == systems_.end()) systems_.push_back(&system);
}

void World::RemoveSystem(FrameSystem& system) { std::erase(systems_, &system); }

// ---------------------------------------------------------------------------
// The frame

void World::RunStarts() {
    // Components queued while this runs (created by a Start) start next frame.
    const size_t n = startQueue_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = startQueue_[i];
        // Cleared before the checks, so a component skipped for being disabled can be queued again
        // by its next Enable.
        c->startQueued_ = false;
        if (c->destroyed_ || c->dying_ || c->started_ || !c->liveEnabled_) continue; // re-queued on enable
        c->started_ = true;
        c->Start();
    }
    // Removes only the entries handled here and leaves those a Start appended.
    startQueue_.erase(startQueue_.begin(), startQueue_.begin() + static_cast<long>(n));
}

// The list is read by index because a hook may append to it. The flags are tested just before each
// call, so a component disabled or destroyed by an earlier one in the same pass is skipped.
template <class Call>
void World::RunHooks(const std::vector<Component*>& list, Call call) {
    // Components added during the pass first run next frame: the count is fixed here.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c->liveEnabled_ && c->started_ && !c->dying_) call(c);
    }
}

void World::Frame(float realSeconds) {
    // 1. Input has been fed by the driver (window, scenario or bot) before this call.
    clock_.BeginFrame(realSeconds);
    for (FrameSystem* s : systems_) s->BeginFrame(*this);

    // 2. Fixed physics steps for this frame's scaled time, catching up a bounded number of steps.
    const double step = clock_.FixedDeltaTime();
    // Unused time carries over: with a step of 0.02, a frame of 0.05 runs two steps and leaves
    // 0.01 for the next.
    fixedAccumulator_ += clock_.DeltaTime();
    int steps = 0;
    // The small tolerance keeps rounding from delaying a step that is due; the remainder can then
    // dip slightly below zero, which the next frame absorbs.
    while (fixedAccumulator_ + 1e-9 >= step && steps < maxFixedSteps_) {
        for (FrameSystem* s : systems_) s->FixedStep(*this, static_cast<float>(step));
        fixedAccumulator_ -= step;
        ++steps;
    }
    // Reached only when the step limit ended the loop. If the limit were 5 and the step 0.02, a
    // frame of 0.5 would run 0.1 and drop the other 0.4.
    if (fixedAccumulator_ >= step) fixedAccumulator_ = 0; // too far behind: drop the backlog

    // 3. Start for components enabled since last frame, then Update, in creation order.
    RunStarts();
    // Follows RunStarts, so a component started this frame also gets its first Update in it.
    RunHooks(update_, [](Component* c) { c->Update(); });

    // 4. Routines whose wait is over, then tweens, animation and agents.
    routines_.Resume();
    for (FrameSystem* s : systems_) s->Advance(*this);

    // 5. After-frame calls.
    RunHooks(lateUpdate_, [](Component* c) { c->LateUpdate(); });

    // 6. The interface pass (the front end draws what it records; headless runs it too).
    for (FrameSystem* s : systems_) s->BeforeGUI(*this);
    RunHooks(gui_, [](Component* c) { c->OnGUI(); });
    for (FrameSystem* s : systems_) s->AfterGUI(*this);

    // 7. Destruction requested during the frame takes effect, then scene changes.
    EndOfFrame();
    // By now the frame's destroyed objects have left the lists and their slots are free.
    for (FrameSystem* s : systems_) s->EndFrame(*this);
}

void World::EndOfFrame() {
    // Delayed requests come first because a due one joins destroyQueue_ and is carried out in this
    // same call.
    if (!delayedDestroy_.empty()) {
        const double now = clock_.Time();
        for (size_t i = 0; i < delayedDestroy_.size();) {
            Delayed& d = delayedDestroy_[i];
            GameObject* o = d.object.Get();
            if (!o || now >= d.at) {
                if (o) Destroy(o);
                // The last entry fills the gap and i stays put, so that entry is examined next.
                // Entries whose object is already gone are dropped the same way.
                delayedDestroy_[i] = delayedDestroy_.back();
                delayedDestroy_.pop_back();
            } else {
                ++i;
            }
        }
    }
    // OnDestroy handlers may destroy more: both queues are walked by index until drained.
    for (size_t i = 0; i < componentDestroyQueue_.size(); ++i) DestroyComponentNow(*componentDestroyQueue_[i]);
    componentDestroyQueue_.clear();
    // An object may already have gone down with its parent; its memory lasts until Compact, so
    // DestroyNow can still see that it is dead and return.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) DestroyNow(*destroyQueue_[i]);
    destroyQueue_.clear();
    Compact();
}

} // namespace platform
