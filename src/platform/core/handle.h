#pragma once
// Weak references to scene objects and components.
//
// A reference never dangles: object slots are never freed while the world
// lives, and each slot carries a generation that changes when its object is
// destroyed, so a reference to a destroyed object reads as empty ("none").
#include <cstddef>
#include <cstdint>

namespace platform {

class GameObject;
class Component;

/// The part of an object slot a reference needs to check liveness.
struct ObjectLife {
    uint32_t generation = 1;
    bool alive = false;
};

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(GameObject* object); // NOLINT: implicit by design, like a pointer

    /// The object, or nullptr once it has been destroyed (or for an empty reference).
    GameObject* Get() const;
    explicit operator bool() const { return Get() != nullptr; }
    GameObject* operator->() const { return Get(); }
    GameObject& operator*() const { return *Get(); }
    /// Two references are equal when they resolve to the same object; every dead reference equals none.
    bool operator==(const ObjectRef& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const GameObject* o) const { return Get() == o; }
    /// The slot this reference was made for, alive or not (for remapping copies).
    GameObject* Raw() const { return ptr_; }

private:
    GameObject* ptr_ = nullptr;
    const ObjectLife* life_ = nullptr;
    uint32_t generation_ = 0;
};

inline GameObject* ObjectRef::Get() const {
    return life_ && life_->alive && life_->generation == generation_ ? ptr_ : nullptr;
}

/// The type-independent part of a component reference (what copies remap).
class ComponentRefBase {
public:
    ObjectRef Owner() const { return owner_; }
    Component* RawComponent() const { return ptr_; }
    /// The component, or nullptr once it or its object has been destroyed.
    Component* GetComponent() const; // defined in component.h
    void Reset(Component* c);        // defined in component.h

protected:
    ObjectRef owner_;
    Component* ptr_ = nullptr;
};

/// Weak reference to a component of type T (or a subclass) on an object.
template <class T>
class ComponentRef : public ComponentRefBase {
public:
    ComponentRef() = default;
    ComponentRef(std::nullptr_t) {}
    ComponentRef(T* c) { Reset(c); } // NOLINT: implicit by design, like a pointer

    T* Get() const { return static_cast<T*>(GetComponent()); }
    explicit operator bool() const { return GetComponent() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    bool operator==(std::nullptr_t) const { return GetComponent() == nullptr; }
    bool operator==(const ComponentRef& o) const { return GetComponent() == o.GetComponent(); }
};

} // namespace platform
