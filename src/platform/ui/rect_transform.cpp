/*
 * Computes an element's size and position from its parent's rectangle and keeps the object's
 * Transform in step. The parent area comes from a Canvas or another RectTransform, so Size
 * recurses upwards until it meets a canvas or a parent that is neither. LayoutIn gives the pivot's
 * offset, SyncTransformIn writes it to the local position and remembers it in mirror_, and Drift
 * reads later moves as the difference. UiScreenRect climbs the same parents, applying scale and
 * offset at each level, to reach screen pixels.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

namespace platform {

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}
VELMORA_REGISTER_COMPONENT(RectTransform)

namespace {

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

/// The area children of `t` lay out in; false when `t` is neither a canvas nor an element.
bool AreaOf(const Transform& t, UiParentArea& out) {
    const GameObject& o = t.Owner();
    // Tested first, so an object with both components counts as a canvas, with its pivot at the
    // centre.
    if (const Canvas* c = o.GetComponent<Canvas>()) {
        out = {c->Size(), {0.5f, 0.5f}};
        return true;
    }
    if (const RectTransform* rt = o.GetComponent<RectTransform>()) {
        out = {rt->Size(), rt->pivot};
        return true;
    }
    return false;
}

bool ParentArea(const RectTransform& rt, UiParentArea& out) {
    const Transform* parent = rt.GetTransform().Parent();
    return parent && AreaOf(*parent, out);
}

} // namespace

// ---------------------------------------------------------------------------
// RectTransform

Vec2 RectTransform::Drift() const {
    // Before the first sync mirror_ holds no written position, so the local position must not
    // count as a move.
    if (!synced_) return {};
    const Vec3 l = GetTransform().LocalPosition();
    return {l.x - mirror_.x, l.y - mirror_.y};
}

Vec2 RectTransform::AnchoredPosition() const { return anchoredPosition + Drift(); }

Vec2 RectTransform::Size() const {
    if (const Canvas* c = Object().GetComponent<Canvas>()) return c->Size();
    UiParentArea area;
    if (!ParentArea(*this, area)) return sizeDelta;
    return SizeIn(area);
}

Vec2 RectTransform::SizeIn(const UiParentArea& area) const {
    // Anchors 0 and 1 in a parent 800 wide give a box of 800; a sizeDelta of -20 then leaves a
    // width of 780.
    const Vec2 box{(anchorMax.x - anchorMin.x) * area.size.x, (anchorMax.y - anchorMin.y) * area.size.y};
    return box + sizeDelta;
}

void RectTransform::SetSize(Vec2 size) {
    UiParentArea area;
    const Vec2 box = ParentArea(*this, area)
                         ? Vec2{(anchorMax.x - anchorMin.x) * area.size.x, (anchorMax.y - anchorMin.y) * area.size.y}
                         : Vec2{};
    // The inverse of SizeIn: stretched across 800, a wanted width of 780 stores -20. Without a
    // parent area the box is zero and sizeDelta is the size itself.
    sizeDelta = size - box;
}

Vec2 RectTransform::LayoutPosition() const {
    UiParentArea area;
    if (!ParentArea(*this, area)) return anchoredPosition;
    return LayoutIn(area);
}

Vec2 RectTransform::LayoutIn(const UiParentArea& area) const {
    // Anchor corners measured from the parent's pivot. With that pivot at 0.5 and a width of 800,
    // anchors 0 and 1 give -400 and 400; an own pivot of 0.25 then puts the reference point at
    // -200.
    const Vec2 lo{(anchorMin.x - area.pivot.x) * area.size.x, (anchorMin.y - area.pivot.y) * area.size.y};
    const Vec2 hi{(anchorMax.x - area.pivot.x) * area.size.x, (anchorMax.y - area.pivot.y) * area.size.y};
    const Vec2 ref{LerpF(lo.x, hi.x, pivot.x), LerpF(lo.y, hi.y, pivot.y)};
    return ref + anchoredPosition;
}

Canvas* RectTransform::GetCanvas() const { return Object().GetComponentInParent<Canvas>(); }

void RectTransform::SyncTransform() {
    if (Object().GetComponent<Canvas>()) return; // a canvas is placed by the screen, not by layout
    UiParentArea area;
    if (!ParentArea(*this, area)) return; // outside any canvas: nothing to lay out against
    SyncTransformIn(area);
}

void RectTransform::SyncTransformIn(const UiParentArea& area) {
    Transform& t = GetTransform();
    const Vec3 l = t.LocalPosition();
    // Takes in a tween's move before laying out, or the write below would undo it. With mirror_.x
    // at 10 and the local x now 15, anchoredPosition.x grows by 5 and the target follows.
    if (synced_) anchoredPosition = anchoredPosition + Vec2{l.x - mirror_.x, l.y - mirror_.y};
    const Vec2 target = LayoutIn(area);
    if (!Finite(target)) return;
    // Differences within the tolerance are not written, so rounding does not touch the Transform
    // every frame. mirror_ then takes the actual local position, which keeps the leftover from
    // being read as drift.
    if (std::fabs(target.x - l.x) > 1e-4f || std::fabs(target.y - l.y) > 1e-4f) {
        t.SetLocalPosition({target.x, target.y, l.z});
        mirror_ = target;
    } else {
        mirror_ = {l.x, l.y};
    }
    synced_ = true;
}

void RectTransform::OnEnable() {
    SyncTransform();
    if (UiSystem* ui = UiSystem::Of(GetWorld())) ui->Add(*this);
}

void RectTransform::OnDisable() {
    if (UiSystem* ui = UiSystem::Of(GetWorld())) ui->Remove(*this);
}

bool RectTransform::ScreenRect(Rect& out) const { return UiScreenRect(Object(), out); }

// ---------------------------------------------------------------------------

bool UiScreenRect(const GameObject& element, Rect& out) {
    const Vec2 screen = element.GetWorld().Input().ScreenSize();
    if (element.GetComponent<Canvas>()) {
        out = {0, 0, screen.x, screen.y};
        return true;
    }
    const RectTransform* rt = element.GetComponent<RectTransform>();
    if (!rt) return false;

    // The rectangle relative to the element's pivot, carried up to the canvas.
    const Vec2 size = rt->Size();
    // A width of 100 with pivot 0.25 spans -25 to 75.
    Vec2 lo{-rt->pivot.x * size.x, -rt->pivot.y * size.y};
    Vec2 hi{(1 - rt->pivot.x) * size.x, (1 - rt->pivot.y) * size.y};
    const Transform* t = &element.GetTransform();
    while (true) {
        const RectTransform* node = t->Owner().GetComponent<RectTransform>();
        // An object without a RectTransform between the element and its canvas breaks the chain,
        // and so does running out of parents.
        if (!node) return false;
        const Vec3 s = t->LocalScale();
        const Vec2 p = node->PivotInParent();
        // Scales about this node's pivot, then shifts by its offset in the parent, so both corners
        // end up relative to the parent's pivot, ready for the next level.
        lo = {p.x + s.x * lo.x, p.y + s.y * lo.y};
        hi = {p.x + s.x * hi.x, p.y + s.y * hi.y};
        t = t->Parent();
        if (!t) return false;
        if (const Canvas* c = t->Owner().GetComponent<Canvas>()) {
            const float f = c->ScaleFactor();
            const Vec2 half = c->Size() * 0.5f;
            // A negative scale swaps the corners, so they are sorted to keep width and height from
            // going negative.
            const float x0 = std::min(lo.x, hi.x), x1 = std::max(lo.x, hi.x);
            const float y0 = std::min(lo.y, hi.y), y1 = std::max(lo.y, hi.y);
            // The canvas pivot is its centre, so adding half the size moves the origin to the
            // bottom-left before scaling to pixels: x0 = -50 on a canvas 800 wide at factor 2
            // gives 700.
            out = {(x0 + half.x) * f, (y0 + half.y) * f, (x1 - x0) * f, (y1 - y0) * f};
            return true;
        }
    }
}

} // namespace platform
