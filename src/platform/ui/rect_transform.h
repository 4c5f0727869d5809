#pragma once
// Layout of interface elements: a Canvas covers the screen, and each element
// under it carries a RectTransform placing its rectangle inside its parent's.
//
// Units are canvas units: pixels of the canvas' reference resolution, turned
// into screen pixels by the canvas' scale factor. Axes: x right, y up.
//
//  - anchorMin/anchorMax: the corners of the anchor box as fractions of the
//    parent rectangle (equal values pin the element to a point, different ones
//    stretch it with the parent).
//  - sizeDelta: the element's size minus the anchor box's size (for pinned
//    anchors simply the size).
//  - pivot: the point of the element (fractions of its own rectangle) that its
//    position names and that it scales about.
//  - anchoredPosition: the pivot's offset from the anchor box's reference point
//    (the anchor box point at the pivot's fractions).
//
// The object's Transform mirrors the layout: its local x, y are the pivot's
// offset from the parent's pivot (the canvas' pivot is the screen centre), so a
// tween that moves an element's local position moves the element, and the
// anchored position follows it. Local scale scales the element about its
// pivot; rotation is not applied to rectangles.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/indexed_list.h"
#include "platform/ui/ui_rect.h"

namespace platform {

template <class T> class TypeBuilder;
class Canvas;

/// Size and position of the parent area an element lays out in (canvas units,
/// relative to the parent's pivot). For the canvas itself: the screen.
struct UiParentArea {
    Vec2 size;
    Vec2 pivot{0.5f, 0.5f};
};

class RectTransform : public Component {
public:
    // ---- designer fields ----
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    ListSlot uiSlot;

    static void Describe(TypeBuilder<RectTransform>& t);

    /// The pivot's offset from the anchor reference point, counting any move of
    /// the Transform's local position since the layout last wrote it.
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 p) { anchoredPosition = p - Drift(); }
    /// The pivot's offset from the parent's pivot in canvas units (what the
    /// Transform's local x, y hold once synced).
    Vec2 PivotInParent() const { return LayoutPosition() + Drift(); }
    /// Width and height in canvas units (before any scale).
    Vec2 Size() const;
    /// The same two, given the parent's area (what a top-down layout pass knows).
    Vec2 SizeIn(const UiParentArea& parent) const;
    Vec2 PivotInArea(const UiParentArea& parent) const { return LayoutIn(parent) + Drift(); }
    /// Sets the size, keeping the anchors.
    void SetSize(Vec2 size);
    /// The nearest Canvas on this object or above it; nullptr if none.
    Canvas* GetCanvas() const;
    /// Screen rectangle in pixels (origin bottom-left); false without a canvas.
    bool ScreenRect(Rect& out) const;

    /// Writes the layout into the Transform's local x, y (after taking in any
    /// move made to it since the last write). The interface system calls it every
    /// frame; it does nothing when nothing changed.
    void SyncTransform();
    /// The same, given the parent's area (the interface system's top-down pass).
    void SyncTransformIn(const UiParentArea& parent);

    void OnEnable() override;
    void OnDisable() override;

private:
    Vec2 Drift() const;
    Vec2 LayoutPosition() const; // pivot offset from the parent's pivot, from the anchored position
    Vec2 LayoutIn(const UiParentArea& parent) const;

    Vec2 mirror_{};   // local x, y the layout last wrote
    bool synced_ = false;
};

} // namespace platform

// Canvas has its own header; this one still brings it in, so code that includes
// it for the canvas builds as before. New code includes canvas.h.
#include "platform/ui/canvas.h"
