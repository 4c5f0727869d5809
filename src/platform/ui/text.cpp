/*
 * Exposes the string, size, alignment and font to the type registry, on top of what Graphic
 * describes.
 */
#include "platform/ui/text.h"

#include "platform/reflect/type_registry.h"

namespace platform {

void Text::Describe(TypeBuilder<Text>& t) {
    t.Base<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("font", &Text::font);
}
VELMORA_REGISTER_COMPONENT(Text)

} // namespace platform
