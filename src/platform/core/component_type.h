#pragma once
// The identity of a component class as the engine core sees it: its name, how
// to make and copy one, which life-cycle hooks it overrides (so per-frame lists
// hold only the components that have something to do) and where its reference
// fields sit (so a copy of a template can point at its own copies).
//
// Designer fields, public methods and game-wide values are described by the
// reflection module on top of this.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/name_table.h"

namespace platform {

class Component;

enum Hook : uint32_t {
    kHookUpdate = 1u << 0,
    kHookLateUpdate = 1u << 1,
    kHookGUI = 1u << 2,
    kHookGizmos = 1u << 3, // draws editor markers (OnDrawGizmos)
};

class GameObject;

/// Maps references that point into a template to the matching parts of its copy.
class RefRemap {
public:
    virtual ~RefRemap() = default;
    /// The copy of `original`, or `original` itself when it lies outside the copied tree.
    virtual GameObject* MapObject(GameObject* original) const = 0;
    virtual Component* MapComponent(Component* original) const = 0;
};

/// Rewrites one reference field (or array of them) of a freshly copied component.
using RefRemapFn = void (*)(Component& copy, size_t offset, const RefRemap& remap);
struct RefSlot {
    size_t offset = 0; // from the Component base to the field
    RefRemapFn remap = nullptr;
};

struct ComponentType {
    std::string name;
    NameId nameId = kNoName;
    uint32_t hooks = 0;
    Component* (*create)() = nullptr;                  // null for abstract types
    Component* (*clone)(const Component&) = nullptr;   // copy of a component's designer state
    std::vector<RefSlot> refSlots;                     // filled by field registration
    const ComponentType* base = nullptr;               // registered base class, if any
    void* reflection = nullptr;                        // owned by the reflection module

    /// True when this type is `t` or derives from it.
    bool IsA(const ComponentType& t) const {
        for (const ComponentType* p = this; p; p = p->base)
            if (p == &t) return true;
        return false;
    }
};

namespace detail {
ComponentType& NewComponentType(const char* mangledName);
void RenameComponentType(ComponentType& t, const char* name);
} // namespace detail

/// The one ComponentType of class T, made on first use.
template <class T>
ComponentType& TypeOf();

} // namespace platform
