/*
 * Tints a target graphic by the control's state. ApplyTint reads the state and writes the colour,
 * while OnDisable drops the press and puts the graphic back to white.
 */
#include "platform/ui/selectable.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_system.h"

namespace platform {

void Selectable::Describe(TypeBuilder<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("normalColor", &Selectable::normalColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor);
}
VELMORA_REGISTER_COMPONENT(Selectable)

Graphic* Selectable::TargetGraphic() const {
    // Once targetGraphic resolves to an object, this object's own graphic is not tried, even if
    // that one has none.
    if (GameObject* o = targetGraphic.Get()) return o->GetComponent<Graphic>();
    return Object().GetComponent<Graphic>();
}

void Selectable::ApplyTint() {
    Graphic* g = TargetGraphic();
    if (!g) return;
    // The order sets precedence: a control that is pressed but not interactable shows
    // disabledColor.
    if (!IsActiveAndEnabled()) g->SetTint(Color::White());
    else if (!interactable) g->SetTint(disabledColor);
    else if (pressed_) g->SetTint(pressedColor);
    else g->SetTint(normalColor);
}

void Selectable::OnDisable() {
    // Without this, a control disabled while pressed would still count as pressed when enabled
    // again.
    pressed_ = false;
    if (Graphic* g = TargetGraphic()) g->SetTint(Color::White());
    if (UiSystem* ui = UiSystem::Of(GetWorld())) ui->MarkDirty();
}

void Selectable::OnDestroy() {
    if (UiSystem* ui = UiSystem::Of(GetWorld())) ui->MarkDirty();
}

} // namespace platform
