#pragma once
// The scene registry and the frame loop.
//
// A world owns every object in play and every template, keeps them in creation
// order, indexes them by name and tag, and runs the frame. Look-ups by tag and
// name come from indexes kept up to date on creation, rename, re-tag and
// destruction, and return objects in creation order: the same result as a scan,
// at the cost of what they return.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/frame_system.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/routine_scheduler.h"
#include "platform/core/set_up_faults.h"
#include "platform/core/input_state.h"

namespace platform {

class World {
public:
    explicit World(uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- objects ----
    /// A new active object in play, at the origin (under `parent` if given).
    GameObject& CreateObject(std::string_view name = "GameObject", Transform* parent = nullptr);
    /// A new template root: kept for copying, never updated, never found by look-ups.
    GameObject& CreateTemplate(std::string_view name);
    /// Copies `original` (a template or an object in play) with its children and components.
    /// The copy is named after the original + "(Clone)", placed at `position`/`rotation` in
    /// world space and put under `parent` if given. References inside the copied tree are
    /// pointed at the copies. Returns nullptr (with a warning) for a destroyed original.
    GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
    /// Copy keeping the original's local placement, under `parent` if given.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    /// Destroys the object and its children at the end of this frame, or after `delay`
    /// seconds of scaled time. Destroying twice, or a dead object, does nothing.
    void Destroy(GameObject* object, float delay = 0);
    /// Destroys one component at the end of this frame.
    void Destroy(Component* component);

    /// First active object in play with this name, in creation order; a path "A/B/C"
    /// names an object C under B under A (a leading '/' anchors A at the top).
    GameObject* Find(std::string_view nameOrPath) const;
    /// First active object in play with this tag, in creation order.
    GameObject* FindWithTag(std::string_view tag) const;
    /// Every active object in play with this tag, in creation order (out is cleared first).
    void FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    size_t CountWithTag(std::string_view tag) const;
    /// Every active object in play with this tag (the same objects, in the same order, as
    /// FindAllWithTag) beside its world position now, as two parallel arrays the world keeps
    /// up to date: a search over them walks contiguous memory and allocates nothing once the
    /// tag's population stands still. Valid until an object is next created, destroyed,
    /// moved, re-tagged or (de)activated.
    struct TaggedView {
        std::span<GameObject* const> objects;
        std::span<const Vec3> positions;
        size_t size() const { return objects.size(); }
    };
    TaggedView Tagged(NameId tag);
    TaggedView Tagged(std::string_view tag);
    /// First component of type T on an active object in play, in creation order (a scan).
    template <class T>
    T* FindObjectOfType() const;
    /// Every object in play (active or not) in creation order; templates are left out.
    template <class F>
    void ForEachObject(F&& f) const;
    /// Every enabled component on an active object in play, in creation order: what a
    /// system installed into a running world adopts.
    template <class F>
    void ForEachLiveComponent(F&& f) const;
    size_t ObjectCount() const { return liveObjects_; }

    /// Destroys every object in play and every template at once (a scene change).
    void Clear();

    /// While a batch is open, Awake/OnEnable of new objects wait; closing the last batch
    /// delivers them in creation order (a loaded scene wakes up only once it is whole).
    void BeginBatch() { ++batchDepth_; }
    void EndBatch();

    // ---- the frame ----
    /// Runs one frame that lasted `realSeconds` (see the order in world.cpp).
    void Frame(float realSeconds);
    Clock& GetClock() { return clock_; }
    const Clock& GetClock() const { return clock_; }
    Random& GetRandom() { return random_; }
    InputState& Input() { return input_; }
    const InputState& Input() const { return input_; }
    RoutineScheduler& Routines() { return routines_; }
    /// The set-up faults told in this world (each once per object, component type and field).
    /// A record of what the log was told, so reporting changes nothing else: const worlds report too.
    SetUpFaults& Faults() const { return faults_; }
    /// Most fixed steps one frame may run; the rest of a long frame's time is dropped.
    void SetMaxFixedSteps(int n) { maxFixedSteps_ = n > 0 ? n : 1; }

    // ---- systems ----
    /// Registers a system; the world does not own it. Systems are called in registration order.
    void AddSystem(FrameSystem& system);
    void RemoveSystem(FrameSystem& system);
    template <class S>
    S* GetSystem() const;

    // ---- services ----
    /// Makes a service (the store, the ad requester, the scene manager...) reachable from
    /// components as GetWorld().Service<S>(). The world does not own it; nullptr removes it.
    template <class S>
    void SetService(S* service) { services_[std::type_index(typeid(S))] = service; }
    template <class S>
    S* Service() const {
        auto it = services_.find(std::type_index(typeid(S)));
        return it == services_.end() ? nullptr : static_cast<S*>(it->second);
    }

    /// Components on objects in play with a per-frame hook, for benchmarks and the overlay.
    size_t UpdateListSize() const { return update_.size(); }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    struct IndexEntry {
        GameObject* object;
        uint64_t serial;
    };
    using Index = std::unordered_map<NameId, std::vector<IndexEntry>>;

    GameObject& NewObject(std::string_view name, bool isTemplate);
    GameObject* CopyTree(const GameObject& original, Transform* parent, bool isTemplate);
    void Register(Component& c);
    void Wake(GameObject& o);                     // Awake/OnEnable for an object that became active
    void Sleep(GameObject& o);                    // OnDisable and routine stop for one that did not stay
    void Enable(Component& c);
    void Disable(Component& c);
    void QueueStart(Component& c);
    void IndexAdd(Index& index, NameId key, GameObject& o);
    void IndexRemove(Index& index, NameId key, GameObject& o);
    const GameObject* FirstActive(const Index& index, NameId key) const;
    // Tag mirrors (Tagged): rebuilt when their tag's population changes, patched as objects move.
    struct TagMirror {
        std::vector<GameObject*> objects;
        std::vector<Vec3> positions;
        bool stale = true;
    };
    void MirrorStale(NameId tag) {
        if (tag < mirrors_.size() && mirrors_[tag]) mirrors_[tag]->stale = true;
    }
    void NoteMoved(GameObject& o);
    void FlushMoved();
    void MarkDestroyPending(GameObject& o);
    void DestroyNow(GameObject& o);
    void DestroyComponentNow(Component& c);
    void RunStarts();
    template <class Call>
    static void RunHooks(const std::vector<Component*>& list, Call call);
    void EndOfFrame();
    void Compact();

    Clock clock_;
    Random random_;
    InputState input_;
    RoutineScheduler routines_;
    mutable SetUpFaults faults_;

    std::vector<std::unique_ptr<GameObject>> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<GameObject*> objects_;  // in play, creation order; null where destroyed
    size_t liveObjects_ = 0;
    size_t deadInObjects_ = 0;
    uint64_t nextSerial_ = 1;
    Index byName_, byTag_;
    std::vector<std::unique_ptr<TagMirror>> mirrors_; // by tag id (ids are small and dense)
    std::vector<GameObject*> movedMirrored_;

    std::vector<Component*> update_, lateUpdate_, gui_, startQueue_;
    bool listsDirty_ = false;
    std::vector<GameObject*> destroyQueue_;
    std::vector<uint32_t> pendingFree_; // slots of destroyed objects, freed after Compact
    std::vector<Component*> componentDestroyQueue_;
    struct Delayed {
        ObjectRef object;
        double at;
    };
    std::vector<Delayed> delayedDestroy_;
    std::vector<GameObject*> pendingWake_; // created during a batch
    int batchDepth_ = 0;

    std::vector<FrameSystem*> systems_;
    std::unordered_map<std::type_index, void*> services_;
    double fixedAccumulator_ = 0;
    int maxFixedSteps_ = 8;

    // scratch for copies, reused
    std::vector<std::pair<const GameObject*, GameObject*>> copyObjects_;
    std::vector<std::pair<const Component*, Component*>> copyComponents_;
};

// ---------------------------------------------------------------------------

template <class T>
T* World::FindObjectOfType() const {
    for (GameObject* o : objects_)
        if (o && o->ActiveInHierarchy() && !o->DestroyPending())
            if (T* c = o->GetComponent<T>()) return c;
    return nullptr;
}

template <class F>
void World::ForEachObject(F&& f) const {
    for (size_t i = 0, n = objects_.size(); i < n; ++i)
        if (GameObject* o = objects_[i]) f(*o);
}

template <class F>
void World::ForEachLiveComponent(F&& f) const {
    ForEachObject([&f](GameObject& o) {
        if (!o.ActiveInHierarchy()) return;
        for (Component* c : o.Components())
            if (c->IsActiveAndEnabled()) f(*c);
    });
}

template <class S>
S* World::GetSystem() const {
    for (FrameSystem* s : systems_)
        if (S* t = dynamic_cast<S*>(s)) return t;
    return nullptr;
}

} // namespace platform
