#pragma once
// Text: a string drawn in its element's rectangle, at a font size and an
// alignment within that rectangle.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/reflect/asset_ref.h"
#include "platform/ui/graphic.h"

namespace platform {

using Font = Asset<AssetKind::Font>;

class Text : public Graphic {
public:
    enum Alignment : int32_t {
        kUpperLeft, kUpperCenter, kUpperRight,
        kMiddleLeft, kMiddleCenter, kMiddleRight,
        kLowerLeft, kLowerCenter, kLowerRight,
    };

    // ---- designer fields ----
    std::string text;
    int32_t fontSize = 14;
    int32_t alignment = kUpperLeft;
    Font font;

    static void Describe(TypeBuilder<Text>& t);

    /// Replaces the text (no allocation while the new one fits the old capacity).
    void SetText(std::string_view t) { text.assign(t); }
    const std::string& GetText() const { return text; }
};

} // namespace platform
