#include "platform/render/render_system.h"

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"

namespace platform {

RenderSystem::~RenderSystem() {
    if (world_) Uninstall(*world_);
}

RenderSystem* RenderSystem::Of(const World& world) { return world.GetSystem<RenderSystem>(); }

void RenderSystem::Install(World& world) {
    if (world_) {
        LOG_WARN("render: the render system is already installed in a world; second install ignored");
        return;
    }
    world_ = &world;
    world.AddSystem(*this);
    AdoptExisting(world);
}

void RenderSystem::AdoptExisting(World& world) {
    world.ForEachObject([this](GameObject& o) {
        if (!o.ActiveInHierarchy()) return;
        for (Component* c : o.Components()) {
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* cam = dynamic_cast<Camera*>(c)) Add(*cam);
        }
    });
}

void RenderSystem::Uninstall(World& world) {
    if (world_ != &world) return;
    world.RemoveSystem(*this);
    world_ = nullptr;
    for (Camera* c : cameras_) c->renderSlot.index_ = -1;
    cameras_.clear();
}

template <class T>
void RenderSystem::AddTo(std::vector<T*>& list, T& c) {
    if (c.renderSlot.index_ >= 0) return;
    c.renderSlot.index_ = static_cast<int32_t>(list.size());
    list.push_back(&c);
}

template <class T>
void RenderSystem::RemoveFrom(std::vector<T*>& list, T& c) {
    const int32_t i = c.renderSlot.index_;
    if (i < 0 || static_cast<size_t>(i) >= list.size() || list[i] != &c) return;
    list[i] = list.back();
    list[i]->renderSlot.index_ = i;
    list.pop_back();
    c.renderSlot.index_ = -1;
}

void RenderSystem::Add(Camera& c) { AddTo(cameras_, c); }
void RenderSystem::Remove(Camera& c) { RemoveFrom(cameras_, c); }

void RenderSystem::RefreshVisibility(World&) {}
void RenderSystem::Advance(World&) {}
void RenderSystem::BeforeGUI(World& world) { RefreshVisibility(world); }

} // namespace platform
