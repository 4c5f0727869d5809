/*
 * Draws one texture unscaled in OnGUI, with Corner turning Offset into a position for the current
 * screen size. Without a texture, Start reports a fault and OnGUI draws nothing.
 */
#include "effects/TextureOverlay.h"

#include "platform/reflect/type_registry.h"
#include "platform/ui/gui.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void TextureOverlay::Describe(TypeBuilder<TextureOverlay>& t) {
    t.Field("tex", &TextureOverlay::tex).Field("Offset", &TextureOverlay::Offset).Field("fromLeft", &TextureOverlay::fromLeft);
}

void TextureOverlay::Start() {
    if (!tex) SetUpFault(*this, "tex", "is not set; there is nothing to draw");
}

Vec2 TextureOverlay::Corner(float screenWidth, float screenHeight) const {
    // On a 1920 by 1080 screen an Offset of (200, 100) gives (1720, 980), or (200, 980) with
    // fromLeft.
    return {fromLeft ? Offset.x : screenWidth - Offset.x, screenHeight - Offset.y};
}

void TextureOverlay::OnGUI() {
    if (!tex) return;
    const Vec2 size = Gui::TextureSize(tex);
    const Vec2 at = Corner(Gui::ScreenWidth(), Gui::ScreenHeight());
    Gui::DrawTexture({at.x, at.y, size.x, size.y}, tex);
}

VELMORA_REGISTER_COMPONENT(TextureOverlay)

} // namespace game
