#include "platform/tween/easing.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/det_math.h"
#include "platform/core/math.h"

namespace platform {

namespace {

// The "in" form of each family; the out and in-out forms are built from it, so
// out(t) = 1 - in(1 - t) and in-out runs in over the first half, out over the second.
enum class Family : uint8_t { Quad, Cubic, Quart, Quint, Sine, Expo, Circ, Back, Elastic, Bounce };

float BounceOut(float t) {
    // Four arcs of falling parabolas, each lower than the one before.
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float In(Family f, float t) {
    switch (f) {
    case Family::Quad: return t * t;
    case Family::Cubic: return t * t * t;
    case Family::Quart: return t * t * t * t;
    case Family::Quint: return t * t * t * t * t;
    case Family::Sine: return 1 - detmath::Cos(t * kPi / 2);
    case Family::Expo: return t <= 0 ? 0 : detmath::Exp2(10 * (t - 1)) - (1 - t) * 0.0009765625f; // exact 0 and 1
    case Family::Circ: return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
    case Family::Back: {
        constexpr float s = 1.70158f; // about 10% undershoot
        return t * t * ((s + 1) * t - s);
    }
    case Family::Elastic: {
        if (t <= 0) return 0;
        if (t >= 1) return 1;
        return -detmath::Exp2(10 * t - 10) * detmath::Sin((10 * t - 10.75f) * (2 * kPi / 3));
    }
    case Family::Bounce: return 1 - BounceOut(1 - t);
    }
    return t;
}

float Out(Family f, float t) { return 1 - In(f, 1 - t); }
float InOut(Family f, float t) { return t < 0.5f ? In(f, 2 * t) / 2 : 1 - In(f, 2 - 2 * t) / 2; }

// A damped oscillation about the end value: a quick rise, an overshoot of about
// a tenth, and a settle that reaches 1 exactly at t = 1.
float Spring(float t) { return 1 - detmath::Exp(-6 * t) * detmath::Cos(3 * kPi * t) * (1 - t); }

constexpr const char* kNames[] = {
    "linear", "spring",
    "easeInQuad", "easeOutQuad", "easeInOutQuad",
    "easeInCubic", "easeOutCubic", "easeInOutCubic",
    "easeInQuart", "easeOutQuart", "easeInOutQuart",
    "easeInQuint", "easeOutQuint", "easeInOutQuint",
    "easeInSine", "easeOutSine", "easeInOutSine",
    "easeInExpo", "easeOutExpo", "easeInOutExpo",
    "easeInCirc", "easeOutCirc", "easeInOutCirc",
    "easeInBack", "easeOutBack", "easeInOutBack",
    "easeInElastic", "easeOutElastic", "easeInOutElastic",
    "easeInBounce", "easeOutBounce", "easeInOutBounce",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(Ease::Count));

} // namespace

float Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::Spring: return Spring(t);
    default: break;
    }
    const int k = static_cast<int>(ease) - static_cast<int>(Ease::EaseInQuad);
    if (k < 0 || ease >= Ease::Count) return t;
    const Family f = static_cast<Family>(k / 3);
    switch (k % 3) {
    case 0: return In(f, t);
    case 1: return Out(f, t);
    default: return InOut(f, t);
    }
}

const char* EaseName(Ease ease) {
    return ease < Ease::Count ? kNames[static_cast<size_t>(ease)] : kNames[0];
}

bool ParseEase(std::string_view name, Ease& out) {
    for (size_t i = 0; i < static_cast<size_t>(Ease::Count); ++i) {
        std::string_view candidate = kNames[i];
        if (candidate.size() != name.size()) continue;
        bool same = true;
        for (size_t c = 0; c < name.size() && same; ++c)
            same = std::tolower(static_cast<unsigned char>(name[c])) ==
                   std::tolower(static_cast<unsigned char>(candidate[c]));
        if (same) {
            out = static_cast<Ease>(i);
            return true;
        }
    }
    return false;
}

} // namespace platform
