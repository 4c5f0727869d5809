/*
 * Finds the two keys around a time and eases between their values; EvaluateCurve relies on the
 * rising key order that CurveIsOrdered tests, but does not test it itself.
 */
#include "platform/anim/curve.h"

#include "platform/reflect/type_registry.h"

namespace platform {

void CurveKey::Describe(RecordBuilder<CurveKey>& r) { r.Field("time", &CurveKey::time).Field("value", &CurveKey::value); }

float EvaluateCurve(std::span<const CurveKey> keys, float time) {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Curves hold a handful of keys: a straight walk beats a search.
    size_t i = 1;
    while (i + 1 < keys.size() && keys[i].time <= time) ++i;
    const CurveKey& a = keys[i - 1];
    const CurveKey& b = keys[i];
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    const float u = (time - a.time) / span;
    // From key (0, 0) to key (0.4, 6), time 0.1 gives u = 0.25, s = 0.15625 and the value 0.9375.
    const float s = u * u * (3 - 2 * u);
    return a.value + (b.value - a.value) * s;
}

bool CurveIsOrdered(std::span<const CurveKey> keys) {
    // Equal times pass, so two inner keys at one time make a sudden step.
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].time < keys[i - 1].time) return false;
    return true;
}

} // namespace platform
