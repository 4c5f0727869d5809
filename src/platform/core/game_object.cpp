/*
 * Keeps an object's name, tag, active state and components in step with the world that owns it.
 * Name and tag changes move the object between the world's indexes, active changes run down the
 * transform tree, and new components are registered with the world. Templates and objects that are
 * not alive stay out of the indexes.
 */
#include "platform/core/game_object.h"

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace platform {

// Records the object's current generation, which Get() compares later. Null leaves life_ null, so
// the reference reads as empty.
ObjectRef::ObjectRef(GameObject* object) {
    if (!object) return;
    ptr_ = object;
    life_ = object;
    generation_ = object->generation;
}

GameObject::GameObject(World& world) : world_(&world), transform_(*this) {}

GameObject::~GameObject() {
    for (Component* c : components_) delete c;
}

void GameObject::SetName(std::string_view name) {
    NameId id = InternName(name);
    if (id == name_) return;
    // The index is keyed by the name, so the old entry has to go before name_ changes.
    if (alive && !template_) world_->IndexRemove(world_->byName_, name_, *this);
    name_ = id;
    if (alive && !template_) world_->IndexAdd(world_->byName_, name_, *this);
}

void GameObject::SetTag(std::string_view tag) {
    NameId id = InternName(tag.empty() ? std::string_view("Untagged") : tag);
    if (id == tag_) return;
    if (alive && !template_) world_->IndexRemove(world_->byTag_, tag_, *this);
    tag_ = id;
    if (alive && !template_) world_->IndexAdd(world_->byTag_, tag_, *this);
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        LOG_WARN("GameObject '%s': layer %d is outside 0..31; layer stays %d", Path().c_str(), layer, layer_);
        return;
    }
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || !alive) return;
    activeSelf_ = active;
    Transform* p = transform_.Parent();
    // A root has no parent to ask and counts as standing under an active one.
    RefreshActive(p ? p->Owner().activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = activeSelf_ && parentActive && !template_ && alive;
    if (now != activeInHierarchy_) {
        // Stored before Wake or Sleep, so callbacks run from there already read the new state.
        activeInHierarchy_ = now;
        if (!template_) world_->MirrorStale(tag_);
        if (now)
            world_->Wake(*this);
        else
            world_->Sleep(*this);
    }
    // Callbacks above may re-parent or destroy children: walk by index, re-reading the size.
    for (size_t i = 0; i < transform_.children_.size(); ++i)
        transform_.children_[i]->owner_->RefreshActive(activeInHierarchy_);
}

std::string GameObject::Path() const {
    std::string path = Name();
    // Prepends one ancestor per step: C under B under A grows from "C" to "B/C" to "A/B/C".
    for (const Transform* t = transform_.Parent(); t; t = t->Parent()) path = t->Owner().Name() + "/" + path;
    return path;
}

Component* GameObject::AddComponent(const ComponentType& type) {
    if (!type.create) {
        LOG_WARN("GameObject '%s': component type '%s' cannot be created; nothing added", Path().c_str(),
                 type.name.c_str());
        return nullptr;
    }
    return &Attach(type.create(), type);
}

Component& GameObject::Attach(Component* c, const ComponentType& type) {
    // Owner and type are filled in before Register, which receives the component; from push_back
    // on, the destructor deletes it.
    c->owner_ = this;
    c->type_ = &type;
    components_.push_back(c);
    world_->Register(*c);
    return *c;
}

Component* GameObject::GetComponent(const ComponentType& type) const {
    for (Component* c : components_)
        if (!c->destroyed_ && c->type_->IsA(type)) return c;
    return nullptr;
}

} // namespace platform
