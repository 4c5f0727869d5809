/*
 * Builds the draw list and turns the pointer into presses, clicks and drags against that same
 * list. Rebuild sorts the canvases and has Collect descend each one, filling draw_ and
 * selectables_; UpdateTints then colours the controls collected. dirty_ marks the list stale, and
 * DrawList and HitTest rebuild first when it is set. pressed_ carries the control from press to
 * release across frames, which HandlePointer needs to tell a click from a press dragged away.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/invariant.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace platform {

UiSystem::~UiSystem() {
    if (world_) Uninstall(*world_);
}

UiSystem* UiSystem::Of(const World& world) { return world.GetSystem<UiSystem>(); }

void UiSystem::Install(World& world) {
    if (world_) {
        VELMORA_INVARIANT(false, "ui: the interface system is already installed in a world; second install ignored");
        return;
    }
    world_ = &world;
    world.AddSystem(*this);
    // Canvases and elements that came to life before the install are picked up here; later ones
    // arrive through Add.
    world.ForEachLiveComponent([this](Component& c) {
        if (auto* cv = dynamic_cast<Canvas*>(&c)) Add(*cv);
        else if (auto* rt = dynamic_cast<RectTransform*>(&c)) Add(*rt);
    });
    dirty_ = true;
}

void UiSystem::Uninstall(World& world) {
    // A world other than the one it is installed in is ignored, so a second Uninstall does
    // nothing.
    if (world_ != &world) return;
    world.RemoveSystem(*this);
    world_ = nullptr;
    canvases_.Clear();
    rects_.Clear();
    draw_.clear();
    selectables_.clear();
    pressed_ = nullptr;
}

void UiSystem::Add(Canvas& c) {
    canvases_.Add(c, c.uiSlot);
    dirty_ = true;
}
void UiSystem::Remove(Canvas& c) {
    canvases_.Remove(c, c.uiSlot);
    dirty_ = true;
}
void UiSystem::Add(RectTransform& r) {
    rects_.Add(r, r.uiSlot);
    dirty_ = true;
}
void UiSystem::Remove(RectTransform& r) {
    rects_.Remove(r, r.uiSlot);
    dirty_ = true;
}

void UiSystem::SyncLayouts() {
    for (RectTransform* r : rects_) r->SyncTransform();
}

// ---------------------------------------------------------------------------
// Draw list

void UiSystem::Collect(const Transform& t, Vec2 areaSize, Vec2 areaPivot, Vec2 offset, Vec2 scale, float pixels,
                       Vec2 half, int32_t order) {
    GameObject& o = t.Owner();
    // An inactive object hides everything under it, so the whole subtree is skipped; a disabled
    // component further down leaves out only itself.
    if (!o.ActiveInHierarchy() || o.DestroyPending()) return;
    // One look at the components: the layout, and whether this is a nested canvas.
    RectTransform* rt = nullptr;
    for (Component* c : o.Components()) {
        if (!c->Alive()) continue;
        if (dynamic_cast<Canvas*>(c)) return; // a canvas inside a canvas is drawn as its own root
        if (!rt) rt = dynamic_cast<RectTransform*>(c);
    }
    if (!rt) return; // not laid out: neither it nor what is under it is interface

    const UiParentArea area{areaSize, areaPivot};
    rt->SyncTransformIn(area);
    const Vec2 size = rt->SizeIn(area);
    const Vec2 p = rt->PivotInArea(area);
    const Vec3 s = t.LocalScale();
    // The element's pivot in canvas units from the canvas centre. `scale` holds the parents'
    // scales multiplied together, so a shift of 10 under a parent scaled by 2 moves it 20.
    const Vec2 nodeOffset{offset.x + scale.x * p.x, offset.y + scale.y * p.y};
    const Vec2 nodeScale{scale.x * s.x, scale.y * s.y};
    // Scaled to nothing on an axis (a panel waiting to scale in): nothing of it shows or takes a tap.
    if (nodeScale.x == 0 || nodeScale.y == 0) return;
    const float drawScale = std::min(std::abs(nodeScale.x), std::abs(nodeScale.y));
    const float ax = nodeOffset.x - nodeScale.x * rt->pivot.x * size.x;
    const float bx = nodeOffset.x + nodeScale.x * (1 - rt->pivot.x) * size.x;
    const float ay = nodeOffset.y - nodeScale.y * rt->pivot.y * size.y;
    const float by = nodeOffset.y + nodeScale.y * (1 - rt->pivot.y) * size.y;
    // A negative scale mirrors the element and swaps its edges: with scale -1, pivot 0 and width
    // 100, ax is 0 and bx is -100. Ordering them keeps the width and height positive, as
    // Rect::Contains needs.
    const float x0 = ax < bx ? ax : bx, x1 = ax < bx ? bx : ax;
    const float y0 = ay < by ? ay : by, y1 = ay < by ? by : ay;
    // Adding half moves the origin from the canvas centre to its bottom-left corner before the
    // scaling to pixels. A centred element 100 wide on a canvas 800 wide, at factor 2, starts at
    // (-50 + 400) * 2 = 700 and is 200 wide.
    const Rect rect{(x0 + half.x) * pixels, (y0 + half.y) * pixels, (x1 - x0) * pixels, (y1 - y0) * pixels};

    for (Component* c : o.Components()) {
        if (c == rt || !c->Alive() || !c->Enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c)) draw_.push_back({g, rect, order, drawScale});
        else if (auto* sel = dynamic_cast<Selectable*>(c)) selectables_.push_back(sel);
    }
    for (const Transform* child : t.Children())
        Collect(*child, size, rt->pivot, nodeOffset, nodeScale, pixels, half, order);
}

void UiSystem::Rebuild() {
    // Layouts are synced on the way down (elements outside any canvas have no layout to keep).
    draw_.clear(); // capacity kept: no allocation once the interface settled
    selectables_.clear();

    // Canvases by sorting order, ties in creation order (an insertion sort: few canvases, no allocation).
    sortedCanvases_.assign(canvases_.begin(), canvases_.end());
    auto before = [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->Object().Serial() < b->Object().Serial();
    };
    for (size_t i = 1; i < sortedCanvases_.size(); ++i)
        for (size_t j = i; j > 0 && before(sortedCanvases_[j], sortedCanvases_[j - 1]); --j)
            std::swap(sortedCanvases_[j], sortedCanvases_[j - 1]);

    for (const Canvas* c : sortedCanvases_) {
        if (!c->IsActiveAndEnabled() || c->Object().DestroyPending()) continue;
        const float f = c->ScaleFactor();
        const Vec2 size = c->Size();
        const Vec2 half = size * 0.5f;
        const Vec2 screen = c->GetWorld().Input().ScreenSize();
        // Graphics on the canvas object itself cover the screen.
        for (Component* comp : c->Object().Components())
            if (comp->Alive() && comp->Enabled())
                if (auto* g = dynamic_cast<Graphic*>(comp)) draw_.push_back({g, {0, 0, screen.x, screen.y}, c->sortingOrder});
        // Top-level elements are placed from the canvas centre, hence the pivot of 0.5, the zero
        // offset and the unit scale.
        for (const Transform* child : c->GetTransform().Children())
            Collect(*child, size, {0.5f, 0.5f}, {0, 0}, {1, 1}, f, half, c->sortingOrder);
    }
    dirty_ = false;
}

void UiSystem::Refresh() {
    Rebuild();
    UpdateTints();
}

std::span<const UiDrawItem> UiSystem::DrawList() {
    if (dirty_) Refresh();
    return draw_;
}

// ---------------------------------------------------------------------------
// Pointer

Graphic* UiSystem::HitTest(Vec2 pixel) {
    if (dirty_) Refresh();
    // Goes from the end, where the topmost graphic lies. The flags are read afresh, because a
    // graphic may have been disabled since the list was built.
    for (size_t i = draw_.size(); i-- > 0;) {
        const UiDrawItem& item = draw_[i];
        Graphic* g = item.graphic;
        if (!g->raycastTarget || !g->IsActiveAndEnabled()) continue;
        if (item.rect.Contains(pixel.x, pixel.y)) return g;
    }
    return nullptr;
}

Selectable* UiSystem::SelectableAt(Vec2 pixel) {
    Graphic* g = HitTest(pixel);
    if (!g) return nullptr;
    // The press goes to the nearest enabled control on the hit object or above it.
    for (const Transform* t = &g->GetTransform(); t; t = t->Parent()) {
        // `interactable` is not asked here, so a control with it switched off still takes the
        // press instead of passing it to one further up.
        for (Component* c : t->Owner().Components())
            if (auto* s = dynamic_cast<Selectable*>(c); s && s->Alive() && s->IsActiveAndEnabled()) return s;
        // The canvas object's own controls have been tried by now; a control above a nested canvas
        // does not get its presses.
        if (t->Owner().GetComponent<Canvas>()) break;
    }
    return nullptr;
}

void UiSystem::HandlePointer(World& world) {
    const InputState& in = world.Input();
    const Vec2 p = in.PointerPosition();
    if (in.PointerDown()) {
        // If the last release never came, the earlier control would otherwise keep its pressed
        // flag.
        if (Selectable* old = pressed_.Get()) old->pressed_ = false;
        Selectable* s = SelectableAt(p);
        pressed_ = s;
        if (s && s->IsInteractable()) {
            s->pressed_ = true;
            if (auto* b = dynamic_cast<Button*>(s); b && b->clickOnPress) b->Click();
        }
    }
    // Read back through the handle, since the Click above may run code that destroys the control.
    Selectable* cur = pressed_.Get();
    // The press itself already moves the slider, and the drag goes on when the pointer leaves the
    // rectangle. With x 100 and width 200, a pointer at 150 gives 0.25; SetNormalizedValue clamps
    // positions outside.
    if (auto* slider = dynamic_cast<Slider*>(cur); slider && slider->IsInteractable() && (in.PointerHeld() || in.PointerDown())) {
        Rect r;
        if (UiScreenRect(slider->Object(), r) && r.w > 0) slider->SetNormalizedValue((p.x - r.x) / r.w);
    }
    // Handled after the press, so a press and release within one frame still make a click.
    if (in.PointerUp()) {
        if (cur) {
            cur->pressed_ = false;
            // A release away from the control cancels the click; a clickOnPress button has had its
            // click already.
            if (auto* b = dynamic_cast<Button*>(cur); b && !b->clickOnPress && SelectableAt(p) == cur) b->Click();
        }
        pressed_ = nullptr;
    }
}

void UiSystem::UpdateTints() {
    for (Selectable* s : selectables_)
        if (s->Alive()) s->ApplyTint();
}

// ---------------------------------------------------------------------------
// Frame

void UiSystem::BeginFrame(World& world) {
    // The order matters: hit tests need the current layout, and tints come after the pointer so
    // that a press shows in the same frame.
    Rebuild();
    HandlePointer(world);
    UpdateTints();
    gui_.TrackPointer(world);
}

void UiSystem::BeforeGUI(World& world) { gui_.BeginPass(world); }

void UiSystem::AfterGUI(World&) { gui_.EndPass(); }

// Picks up what changed during the frame, so the list read for drawing is current.
void UiSystem::EndFrame(World&) { Refresh(); }

// draw_ and selectables_ hold plain pointers, so they must be rebuilt before their next use once
// an object goes.
void UiSystem::OnObjectDestroyed(GameObject&) { dirty_ = true; }

} // namespace platform
