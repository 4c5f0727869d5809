#pragma once
// A curve of one value over time, as designers write it on a component: a list
// of keys, each a time (seconds) and a value, in rising time order:
//
//   "intensity": [{"time": 0, "value": 0}, {"time": 0.4, "value": 6}, {"time": 2, "value": 0}]
//
// Between two keys the value follows a smooth step (flat at each key, so a
// light that peaks at a key does not overshoot it); before the first key and
// after the last it holds that key's value. An empty curve is 0 everywhere.
#include <span>

namespace platform {

template <class R> class RecordBuilder;

struct CurveKey {
    float time = 0;
    float value = 0;
    static void Describe(RecordBuilder<CurveKey>& r);
};

/// The curve's value at `time` (see above).
float EvaluateCurve(std::span<const CurveKey> keys, float time);
/// True when every key's time is at least the time of the key before it.
bool CurveIsOrdered(std::span<const CurveKey> keys);

} // namespace platform
