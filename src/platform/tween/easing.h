#pragma once
// Easing curves: how a tween's progress (0 at its start, 1 at its end) maps to
// how far its value has gone. Every curve starts at 0 and ends at exactly 1;
// "back", "elastic" and "spring" overshoot on the way.
//
// Scenes and designers name them as text: "linear", "spring", and for each
// family F of quad, cubic, quart, quint, sine, expo, circ, back, elastic,
// bounce the three forms "easeInF", "easeOutF", "easeInOutF" (for example
// "easeOutBounce", "easeInOutQuad"). Names are matched without regard to case.
#include <cstdint>
#include <string_view>

namespace platform {

enum class Ease : uint8_t {
    Linear,
    Spring,
    EaseInQuad, EaseOutQuad, EaseInOutQuad,
    EaseInCubic, EaseOutCubic, EaseInOutCubic,
    EaseInQuart, EaseOutQuart, EaseInOutQuart,
    EaseInQuint, EaseOutQuint, EaseInOutQuint,
    EaseInSine, EaseOutSine, EaseInOutSine,
    EaseInExpo, EaseOutExpo, EaseInOutExpo,
    EaseInCirc, EaseOutCirc, EaseInOutCirc,
    EaseInBack, EaseOutBack, EaseInOutBack,
    EaseInElastic, EaseOutElastic, EaseInOutElastic,
    EaseInBounce, EaseOutBounce, EaseInOutBounce,
    Count
};

/// The curve at progress `t`; t is clamped to [0, 1].
float Evaluate(Ease ease, float t);
/// The scene name of a curve ("easeOutBounce").
const char* EaseName(Ease ease);
/// The curve with this name (any case); false, `out` unchanged, for an unknown name.
bool ParseEase(std::string_view name, Ease& out);

} // namespace platform
