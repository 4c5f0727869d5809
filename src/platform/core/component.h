#pragma once
// Base class of every behaviour attached to a scene object.
//
// Life cycle, as the world calls it:
//   Awake      once, when the object is first active (at creation if it is active);
//   OnEnable   each time the component becomes enabled on an active object;
//   Start      once, before the component's first frame, only after it was first enabled;
//   Update     every frame while enabled on an active object;
//   LateUpdate every frame, after routines, tweens, animation and agents advanced;
//   OnGUI      when the interface is drawn (headless runs call it too);
//   OnDisable  when it stops being enabled-and-active;
//   OnDestroy  once, at the end of the frame its object (or it) was destroyed.
// Contact, pointer and editor hooks are called by the physics, input and
// editor layers. Nothing is called after OnDestroy.
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/core/component_type.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace platform {

class Collider;
struct Collision;
class Clock;
class Random;
class InputState;
class Transform;
class World;

class Component {
public:
    Component() = default;
    Component(const Component&) = default; // copies designer state only (templates)
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& Object() const { return *owner_; }
    Transform& GetTransform() const;
    World& GetWorld() const;
    const ComponentType& Type() const { return *type_; }

    bool Enabled() const { return enabled_; }
    /// Enables or disables; a disabled component gets no frame calls, and its Start waits.
    void SetEnabled(bool enabled);
    /// Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;
    /// False once the component or its object has been destroyed (calls are then ignored).
    bool Alive() const { return !destroyed_; }
    /// True from the moment it or its object was handed to World::Destroy (it goes at the
    /// end of the frame); systems that call hooks skip such components, as the frame does.
    bool DestroyRequested() const { return dying_ || destroyed_; }

    // ---- shortcuts to the world's services ----
    const Clock& Time() const;
    Clock& MutableTime() const;
    Random& Rng() const;
    const InputState& Input() const;

    // ---- timed routines (see routine.h) ----
    /// Starts a routine owned by this component; it runs at once up to its first wait.
    /// Refused (with a warning, the routine discarded) on an inactive object or a destroyed component.
    RoutineHandle StartRoutine(Routine routine, std::string_view name = {});
    /// Stops every routine of this component started under `name`.
    void StopRoutine(std::string_view name);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;
    /// True while one of this component's routines started under `name` has not ended.
    bool IsRoutineRunning(std::string_view name) const;
    /// Starts the routine `make()` returns under `name`, unless one of that name is still
    /// running: a rule that holds every frame keeps one routine waiting, not one per frame.
    /// The routine is not even made when it would be discarded. Returns an empty handle then.
    template <class Make>
    RoutineHandle StartRoutineOnce(std::string_view name, Make&& make) {
        if (IsRoutineRunning(name)) return {};
        return StartRoutine(make(), name);
    }
    uint32_t RoutineCount() const { return routineCount_; }

    // ---- hooks ----
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnMouseDown() {}
    virtual void OnMouseUp() {}
    virtual void OnDrawGizmos() {}

private:
    friend class World;
    friend class GameObject;
    friend class RoutineScheduler;
    friend class ComponentRefBase;

    GameObject* owner_ = nullptr;
    const ComponentType* type_ = nullptr;
    uint64_t serial_ = 0;      // creation order across the world
    uint32_t routineCount_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool liveEnabled_ = false; // OnEnable delivered and OnDisable not yet
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool dying_ = false;       // destruction requested; no more frame calls
};

// ---------------------------------------------------------------------------

inline Component* ComponentRefBase::GetComponent() const {
    if (!ptr_ || !owner_.Get()) return nullptr;
    return ptr_->destroyed_ ? nullptr : ptr_;
}

inline void ComponentRefBase::Reset(Component* c) {
    ptr_ = c;
    owner_ = c ? ObjectRef(c->owner_) : ObjectRef();
}

namespace detail {
template <class T>
constexpr uint32_t HooksOf() {
    uint32_t h = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) h |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) h |= kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) h |= kHookGUI;
    if constexpr (!std::is_same_v<decltype(&T::OnDrawGizmos), void (Component::*)()>) h |= kHookGizmos;
    return h;
}
} // namespace detail

template <class T>
ComponentType& TypeOf() {
    static_assert(std::is_base_of_v<Component, T>, "TypeOf<T>: T must derive from Component");
    static ComponentType& type = [] () -> ComponentType& {
        ComponentType& t = detail::NewComponentType(typeid(T).name());
        t.hooks = detail::HooksOf<T>();
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            t.create = [] () -> Component* { return new T(); };
        if constexpr (!std::is_abstract_v<T> && std::is_copy_constructible_v<T>)
            t.clone = [](const Component& c) -> Component* { return new T(static_cast<const T&>(c)); };
        return t;
    }();
    return type;
}

} // namespace platform
