/*
 * Registers the graphic's fields and marks the interface dirty when a graphic is disabled or
 * destroyed, if the world has a UiSystem.
 */
#include "platform/ui/graphic.h"

#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/ui/ui_system.h"

namespace platform {

void Graphic::Describe(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}
VELMORA_REGISTER_COMPONENT(Graphic)

void Graphic::OnDisable() {
    if (UiSystem* ui = UiSystem::Of(GetWorld())) ui->MarkDirty();
}

void Graphic::OnDestroy() {
    if (UiSystem* ui = UiSystem::Of(GetWorld())) ui->MarkDirty();
}

} // namespace platform
