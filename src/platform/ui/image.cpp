/*
 * Registers the image's fields on top of those of Graphic, and sets the fill amount.
 */
#include "platform/ui/image.h"

#include "platform/reflect/type_registry.h"

namespace platform {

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

void Image::SetFillAmount(float f) {
    // 1.5 is stored as 1 and -0.2 as 0; a direct write to fillAmount is limited only when
    // FillAmount reads it.
    if (std::isfinite(f)) fillAmount = Clamp01(f);
}

} // namespace platform
