/*
 * Turns the screen size and the designer fields into a scale factor, and from that the canvas area
 * in canvas units. ScaleFactor picks the case and Size divides the screen by its result; neither
 * caches, so a resize or a field edit shows at the next call. Enabling adds the canvas to the
 * world's UiSystem and disabling removes it, when the world has one.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/det_math.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/ui/ui_system.h"

namespace platform {

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.Field("scaleMode", &Canvas::scaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("sortingOrder", &Canvas::sortingOrder);
}
VELMORA_REGISTER_COMPONENT(Canvas)

namespace {

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

} // namespace

float Canvas::ScaleFactor() const {
    const Vec2 screen = GetWorld().Input().ScreenSize();
    const Vec2 ref = referenceResolution;
    // Guards the ratios and logarithms below: a zero screen or reference size gives the fallback
    // factor 1.
    const bool usable = screen.x > 0 && screen.y > 0 && ref.x > 0 && ref.y > 0 && Finite(ref);
    switch (scaleMode) {
    case kConstantPixelSize:
        return std::isfinite(scaleFactor) && scaleFactor > 1e-4f ? scaleFactor : 1.0f;
    case kScaleWithScreenSize: {
        if (!usable) return 1.0f;
        const float m = std::isfinite(matchWidthOrHeight) ? Clamp01(matchWidthOrHeight) : 0.5f;
        // Blending logarithms gives a weighted geometric mean: ratios 2 and 0.5 with m at 0.5 give
        // about 1, where a plain average would give 1.25.
        return detmath::Exp(LerpF(detmath::Log(screen.x / ref.x), detmath::Log(screen.y / ref.y), m));
    }
    default: // kFitScreen, and anything unknown
        return usable ? std::min(screen.x / ref.x, screen.y / ref.y) : 1.0f;
    }
}

Vec2 Canvas::Size() const {
    const Vec2 screen = GetWorld().Input().ScreenSize();
    const float s = ScaleFactor();
    return {screen.x / s, screen.y / s};
}

void Canvas::OnEnable() {
    if (UiSystem* ui = UiSystem::Of(GetWorld())) ui->Add(*this);
}

void Canvas::OnDisable() {
    if (UiSystem* ui = UiSystem::Of(GetWorld())) ui->Remove(*this);
}

} // namespace platform
