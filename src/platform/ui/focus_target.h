#pragma once
// Marks an in-world button (a sprite or model with a collider that a menu
// component casts its taps at) as one the keyboard and a game controller can
// reach: the arrow keys, Tab and the d-pad move a visible focus onto it, and
// Return or the controller's A press it as a tap at its centre would.
// Interface buttons need no marker; a FocusTarget on one only gives it a role.
//
//   { "type": "FocusTarget", "fields": { "isDefault": true } }   // Return presses it when nothing has the focus
//   { "type": "FocusTarget", "fields": { "isBack": true } }      // Escape presses it (a screen's BACK)
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/ui/ui_rect.h"

namespace platform {

template <class T> class TypeBuilder;
class Camera;
class World;

class FocusTarget : public Component {
public:
    // ---- designer fields ----
    bool isDefault = false;            // the screen's default button
    bool isBack = false;               // the screen's back button
    ComponentRef<Camera> camera;       // the camera its taps are cast from; the main camera when empty

    static void Describe(TypeBuilder<FocusTarget>& t);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Where the button shows on screen: the pixel rectangle (origin bottom-left) around
    /// its renderers and those of its children, seen by its camera. False when no camera
    /// sees it (behind the camera, no renderer, no camera).
    bool ScreenRect(Rect& out) const;
    /// The camera used for ScreenRect and for the tap.
    Camera* ViewCamera() const;
};

/// The enabled focus targets of a world, in the order they were enabled. The desktop
/// controls own one and install it as a world service; the targets add themselves.
class FocusTargets {
public:
    static FocusTargets* Of(const World& world);
    void Add(FocusTarget& t);
    void Remove(FocusTarget& t);
    const std::vector<FocusTarget*>& All() const { return targets_; }

private:
    std::vector<FocusTarget*> targets_;
};

} // namespace platform
