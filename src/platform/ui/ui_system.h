#pragma once
// The interface's frame system.
//
// Every frame it
//  - writes element layouts into their Transforms (rect_transform.h),
//  - lists what is drawn, in draw order: canvases by sortingOrder (ties in
//    creation order), and within a canvas its objects depth first, parents
//    before children, earlier siblings before later ones (so later ones lie on
//    top); the front end draws DrawList() as it is,
//  - at the start of the frame (BeginFrame, after input was fed) turns the
//    primary pointer's press and release into button clicks and slider drags,
//    hit-testing against that list topmost first,
//  - runs the immediate-mode pass's bookkeeping (gui.h) around OnGUI.
//
// Clicks are dispatched in BeginFrame, before Update, whatever the time scale.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/frame_system.h"
#include "platform/core/indexed_list.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/ui/gui.h"
#include "platform/ui/ui_rect.h"

namespace platform {

class Canvas;
class Graphic;
class RectTransform;
class Selectable;
class Transform;
class World;

struct UiDrawItem {
    Graphic* graphic = nullptr;
    Rect rect;            // screen pixels, origin bottom-left
    int32_t canvasOrder = 0;
    float scale = 1.0f;   // the element's scale with its parents' (the smaller axis): texts size with it
};

class UiSystem : public FrameSystem {
public:
    UiSystem() = default;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;
    ~UiSystem() override;

    /// Registers with the world and adopts the canvases and elements already enabled in it.
    void Install(World& world);
    /// Leaves the world. The destructor does it too, so declare the system after
    /// the world it serves (it then goes first), or uninstall before the world goes.
    void Uninstall(World& world);
    /// The world's interface system, or nullptr when none was installed.
    static UiSystem* Of(const World& world);

    std::span<Canvas* const> Canvases() const { return canvases_.Items(); }
    std::span<RectTransform* const> Elements() const { return rects_.Items(); }

    /// What to draw this frame, back to front (rebuilt at the end of each frame,
    /// and on demand after objects were destroyed).
    std::span<const UiDrawItem> DrawList();
    /// Syncs layouts and rebuilds the draw list now (tests and tools call it after changes).
    void Refresh();
    /// The topmost enabled raycast-target graphic under a screen point (origin
    /// bottom-left), from the current draw list; nullptr if none.
    Graphic* HitTest(Vec2 pixel);
    /// The interactable control that a press at `pixel` goes to; nullptr if none.
    Selectable* SelectableAt(Vec2 pixel);

    /// Writes every element's layout into its Transform.
    void SyncLayouts();

    /// The immediate-mode pass of this world (its commands are what OnGUI drew this frame).
    GuiContext& Gui() { return gui_; }
    const GuiContext& Gui() const { return gui_; }

    // ---- FrameSystem ----
    void BeginFrame(World& world) override;
    void BeforeGUI(World& world) override;
    void AfterGUI(World& world) override;
    void EndFrame(World& world) override;
    void OnObjectDestroyed(GameObject& object) override;

    // ---- called by the components ----
    void Add(Canvas& c);
    void Remove(Canvas& c);
    /// Something drawn went away or changed kind: rebuild the list before it is next read.
    void MarkDirty() { dirty_ = true; }
    void Add(RectTransform& r);
    void Remove(RectTransform& r);

private:
    void Rebuild();
    void Collect(const Transform& t, Vec2 areaSize, Vec2 areaPivot, Vec2 offset, Vec2 scale, float pixels,
                 Vec2 half, int32_t order);
    void HandlePointer(World& world);
    void UpdateTints();

    World* world_ = nullptr;
    IndexedList<Canvas> canvases_;
    std::vector<Canvas*> sortedCanvases_; // scratch
    IndexedList<RectTransform> rects_;
    std::vector<UiDrawItem> draw_;
    std::vector<Selectable*> selectables_; // seen in the last rebuild, for tints
    bool dirty_ = true;
    ComponentRef<Selectable> pressed_; // the control the current press went to
    GuiContext gui_;
};

} // namespace platform
