#include "platform/ui/ui_system.h"

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"

namespace platform {

UiSystem::~UiSystem() {
    if (world_) Uninstall(*world_);
}

UiSystem* UiSystem::Of(const World& world) { return world.GetSystem<UiSystem>(); }

void UiSystem::Install(World& world) {
    if (world_) {
        LOG_WARN("ui: the interface system is already installed in a world; second install ignored");
        return;
    }
    world_ = &world;
    world.AddSystem(*this);
    world.ForEachObject([this](GameObject& o) {
        if (!o.ActiveInHierarchy()) return;
        for (Component* c : o.Components()) {
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* cv = dynamic_cast<Canvas*>(c)) Add(*cv);
            else if (auto* rt = dynamic_cast<RectTransform*>(c)) Add(*rt);
        }
    });
}

void UiSystem::Uninstall(World& world) {
    if (world_ != &world) return;
    world.RemoveSystem(*this);
    world_ = nullptr;
    for (Canvas* c : canvases_) c->uiSlot.index_ = -1;
    for (RectTransform* r : rects_) r->uiSlot.index_ = -1;
    canvases_.clear();
    rects_.clear();
}

template <class T>
void UiSystem::AddTo(std::vector<T*>& list, T& c) {
    if (c.uiSlot.index_ >= 0) return;
    c.uiSlot.index_ = static_cast<int32_t>(list.size());
    list.push_back(&c);
}

template <class T>
void UiSystem::RemoveFrom(std::vector<T*>& list, T& c) {
    const int32_t i = c.uiSlot.index_;
    if (i < 0 || static_cast<size_t>(i) >= list.size() || list[i] != &c) return;
    list[i] = list.back();
    list[i]->uiSlot.index_ = i;
    list.pop_back();
    c.uiSlot.index_ = -1;
}

void UiSystem::Add(Canvas& c) { AddTo(canvases_, c); }
void UiSystem::Remove(Canvas& c) { RemoveFrom(canvases_, c); }
void UiSystem::Add(RectTransform& r) { AddTo(rects_, r); }
void UiSystem::Remove(RectTransform& r) { RemoveFrom(rects_, r); }

void UiSystem::SyncLayouts() {
    for (RectTransform* r : rects_) r->SyncTransform();
}

void UiSystem::BeginFrame(World&) { SyncLayouts(); }

} // namespace platform
