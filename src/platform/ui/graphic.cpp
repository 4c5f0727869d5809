#include "platform/ui/graphic.h"

#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/ui/ui_system.h"

namespace platform {

void Graphic::Describe(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}
VELMORA_REGISTER_COMPONENT(Graphic)

void Image::Describe(TypeBuilder<Image>& t) {
    t.Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("fillAmount", &Image::fillAmount)
        .Field("preserveAspect", &Image::preserveAspect);
}
VELMORA_REGISTER_COMPONENT(Image)

void Text::Describe(TypeBuilder<Text>& t) {
    t.Base<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("font", &Text::font);
}
VELMORA_REGISTER_COMPONENT(Text)

void Graphic::OnDisable() {
    if (UiSystem* ui = UiSystem::Of(GetWorld())) ui->MarkDirty();
}

void Graphic::OnDestroy() {
    if (UiSystem* ui = UiSystem::Of(GetWorld())) ui->MarkDirty();
}

void Image::SetFillAmount(float f) {
    if (std::isfinite(f)) fillAmount = Clamp01(f);
}

} // namespace platform
