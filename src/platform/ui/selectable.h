#pragma once
// Interface controls the pointer works: buttons and sliders.
//
// A control reacts only while its component is enabled on an active object and
// `interactable` is set. A press goes to the control on or above the topmost
// raycast-target graphic under the pointer (a button's label passes its press
// to the button).
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {

template <class T> class TypeBuilder;
class Graphic;

/// Base of the controls: interactable flag and colour tint of the target graphic.
class Selectable : public Component {
public:
    // ---- designer fields ----
    bool interactable = true;
    ObjectRef targetGraphic;  // object whose graphic is tinted; this object when empty
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    static void Describe(TypeBuilder<Selectable>& t);

    /// Enabled, on an active object, and interactable.
    bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
    bool IsPressed() const { return pressed_; }
    /// The graphic the tint goes to (nullptr if none).
    Graphic* TargetGraphic() const;

    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class UiSystem;
    void ApplyTint();
    bool pressed_ = false;
};

} // namespace platform

// Buttons and sliders have their own headers; this one still brings them in, so
// code that includes it for either builds as before. New code includes the
// header of the class it uses.
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
