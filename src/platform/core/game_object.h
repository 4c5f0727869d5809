#pragma once
// A scene object: name, tag, layer, active flag, a transform in a hierarchy,
// and the components attached to it.
//
// Objects live in a World, which owns them; code holds them through ObjectRef
// (weak) or, within one frame, plain pointers. An object is either in play or a
// template (an object tree kept for copying, never updated, never found).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/name_table.h"
#include "platform/core/transform.h"

namespace platform {

class World;

class GameObject : public ObjectLife {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    World& GetWorld() const { return *world_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    const std::string& Name() const { return NameText(name_); }
    NameId NameKey() const { return name_; }
    void SetName(std::string_view name);
    const std::string& Tag() const { return NameText(tag_); }
    NameId TagKey() const { return tag_; }
    bool CompareTag(std::string_view tag) const { return FindName(tag) == tag_ && tag_ != kNoName; }
    void SetTag(std::string_view tag);
    int Layer() const { return layer_; }
    /// Layer 0..31; other values are refused with a warning.
    void SetLayer(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool IsTemplate() const { return template_; }
    /// True from Destroy() until the object is gone at the end of the frame.
    bool DestroyPending() const { return destroyPending_; }
    /// Creation order, unique for the world's whole run.
    uint64_t Serial() const { return serial_; }
    /// "Root/Parent/Name", for messages.
    std::string Path() const;

    // ---- components ----
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    /// Adds a component of a registered type by its type record (scene loading).
    Component* AddComponent(const ComponentType& type);
    std::span<Component* const> Components() const { return components_; }

    /// First component of type T (or derived), nullptr if none.
    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    /// Searches this object then its descendants, depth first (active ones only unless asked).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    /// Searches this object then its parents.
    template <class T>
    T* GetComponentInParent() const;
    Component* GetComponent(const ComponentType& type) const;

private:
    friend class World;
    friend class Transform;
    friend class std::default_delete<GameObject>;
    explicit GameObject(World& world);
    Component& Attach(Component* c, const ComponentType& type);
    void RefreshActive(bool parentActive);

    World* world_;
    Transform transform_;
    std::vector<Component*> components_; // owned
    NameId name_ = kNoName;
    NameId tag_ = kNoName;
    uint64_t serial_ = 0;
    uint32_t slot_ = 0;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool template_ = false;
    bool destroyPending_ = false;
    bool wakeQueued_ = false;
    // Place in the world's mirror of its tag's live objects and positions (World::Tagged).
    static constexpr uint32_t kNoMirror = 0xffffffffu;
    uint32_t mirrorSlot_ = kNoMirror;
    bool mirrorMoved_ = false;
};

// ---------------------------------------------------------------------------

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
    T* c = new T(std::forward<Args>(args)...);
    Attach(c, TypeOf<T>());
    return *c;
}

template <class T>
T* GameObject::GetComponent() const {
    for (Component* c : components_)
        if (!c->destroyed_)
            if (T* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    for (Component* c : components_)
        if (!c->destroyed_)
            if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !template_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.Children())
        if (T* t = child->Owner().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !template_) return;
    GetComponents<T>(out);
    for (Transform* child : transform_.Children())
        child->Owner().GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (T* c = t->Owner().GetComponent<T>()) return c;
    return nullptr;
}

} // namespace platform
