#pragma once
// A fixed picture over the screen (a logo, a frame), drawn in the interface
// pass at the texture's own size. Its top-left corner sits Offset.x pixels
// from the left edge (fromLeft) or from the right edge, and Offset.y pixels
// above the bottom edge; so a picture measured from the right edge lies
// mostly past it unless Offset.x is at least its width.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/reflect/asset_ref.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class TextureOverlay : public platform::Component {
public:
    // ---- designer fields ----
    platform::Texture tex;
    platform::Vec2 Offset;  // pixels from the chosen side edge (x) and from the bottom edge (y)
    bool fromLeft = false;  // measure x from the left edge instead of the right

    static void Describe(platform::TypeBuilder<TextureOverlay>& t);

    void Start() override;
    void OnGUI() override;
    /// Top-left corner of the picture (pixels, origin top-left) on a screen of this size.
    platform::Vec2 Corner(float screenWidth, float screenHeight) const;
};

} // namespace game
