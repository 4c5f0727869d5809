#pragma once
// Image: draws a sprite in its element's rectangle, whole or filled partly
// (horizontally, vertically or radially, from an origin) as far as fillAmount says.
#include <cmath>
#include <cstdint>

#include "platform/core/math.h"
#include "platform/reflect/asset_ref.h"
#include "platform/ui/graphic.h"

namespace platform {

class Image : public Graphic {
public:
    enum FillMethod : int32_t { kNoFill = 0, kHorizontal = 1, kVertical = 2, kRadial = 3 };
    enum FillOrigin : int32_t { kOriginStart = 0, kOriginEnd = 1 }; // left/bottom, or right/top; radial: top, or bottom

    // ---- designer fields ----
    Sprite sprite;
    int32_t fillMethod = kNoFill; // kNoFill draws the whole sprite whatever fillAmount says
    int32_t fillOrigin = kOriginStart;
    bool fillClockwise = true;
    float fillAmount = 1.0f;       // 0..1 of the image shown, from the origin
    bool preserveAspect = false;

    static void Describe(TypeBuilder<Image>& t);

    /// Sets the fill, clamped to 0..1 (non-finite values are refused and the fill kept).
    void SetFillAmount(float f);
    /// The fill as drawn: clamped to 0..1.
    float FillAmount() const { return std::isfinite(fillAmount) ? Clamp01(fillAmount) : 1.0f; }
    void SetSprite(Sprite s) { sprite = s; }
};

} // namespace platform
