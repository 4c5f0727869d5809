/*
 * Keeps the list of enabled focus targets and works out where one shows on screen. Enabling adds a
 * target to the world's FocusTargets service, and disabling or destroying removes it; without the
 * service these do nothing. ScreenRect projects the world bounds of the active renderers through
 * ViewCamera and returns the box around them.
 */
#include "platform/ui/focus_target.h"

#include <algorithm>
#include <vector>

#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_rect.h"

namespace platform {

void FocusTarget::Describe(TypeBuilder<FocusTarget>& t) {
    t.Field("isDefault", &FocusTarget::isDefault).Field("isBack", &FocusTarget::isBack).Field("camera", &FocusTarget::camera);
}

void FocusTarget::OnEnable() {
    if (FocusTargets* list = FocusTargets::Of(GetWorld())) list->Add(*this);
}

void FocusTarget::OnDisable() {
    if (FocusTargets* list = FocusTargets::Of(GetWorld())) list->Remove(*this);
}

// Remove does nothing for an absent target, so this may follow OnDisable. It keeps the list from
// holding a pointer to a destroyed target.
void FocusTarget::OnDestroy() {
    if (FocusTargets* list = FocusTargets::Of(GetWorld())) list->Remove(*this);
}

Camera* FocusTarget::ViewCamera() const {
    if (Camera* c = camera.Get()) return c;
    return Camera::Main(GetWorld());
}

bool FocusTarget::ScreenRect(Rect& out) const {
    const Camera* cam = ViewCamera();
    if (!cam) return false;
    // The renderers of the button and its children: plate, rim and label.
    thread_local std::vector<Renderer*> renderers;
    // The buffer outlives the call to reuse its capacity, so it still holds the previous call's
    // renderers here.
    renderers.clear();
    Object().GetComponentsInChildren<Renderer>(renderers);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    bool any = false;
    for (const Renderer* r : renderers) {
        if (!r->IsActiveAndEnabled()) continue;
        const Bounds& b = r->WorldBounds();
        const Vec3 lo = b.Min(), hi = b.Max();
        for (int i = 0; i < 8; ++i) {
            // The bits of i pick low or high for each axis: i = 5 gives hi.x, lo.y, hi.z. Any of
            // the eight corners can be the outermost one after projection.
            const Vec3 corner{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
            const Vec3 p = cam->WorldToScreenPoint(corner);
            if (p.z <= 0) return false; // partly behind the camera: no sensible rectangle
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            any = true;
        }
    }
    if (!any) return false;
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

FocusTargets* FocusTargets::Of(const World& world) { return world.Service<FocusTargets>(); }

void FocusTargets::Add(FocusTarget& t) {
    // A target already listed keeps its place, so adding it again does not change the order.
    if (std::find(targets_.begin(), targets_.end(), &t) == targets_.end()) targets_.push_back(&t);
}

void FocusTargets::Remove(FocusTarget& t) { std::erase(targets_, &t); }

VELMORA_REGISTER_COMPONENT(FocusTarget)

} // namespace platform
