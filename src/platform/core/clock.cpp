/*
 * Advances game time one frame at a time, keeping scaled and real totals side by side. Refused
 * settings leave the old value in force.
 */
#include "platform/core/clock.h"

#include <cmath>

#include "platform/core/log.h"

namespace platform {

bool Clock::SetTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0) {
        LOG_WARN("Clock: time scale %g refused; keeping %g", double(scale), double(timeScale_));
        return false;
    }
    timeScale_ = scale;
    return true;
}

bool Clock::SetFixedDeltaTime(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > 1) {
        LOG_WARN("Clock: physics step %g s refused; keeping %g s", double(seconds), double(fixedDelta_));
        return false;
    }
    fixedDelta_ = seconds;
    return true;
}

void Clock::BeginFrame(float realSeconds) {
    if (!std::isfinite(realSeconds) || realSeconds < 0) realSeconds = 0;
    // The cap comes before scaling: a 0.5 s hitch at scale 2 counts as 1/3 s real and 2/3 s
    // scaled.
    if (realSeconds > maxDelta_) realSeconds = maxDelta_;
    ++frame_;
    unscaledDelta_ = realSeconds;
    deltaTime_ = realSeconds * timeScale_;
    unscaledTime_ += realSeconds;
    time_ += deltaTime_;
}

// Also restores the default time scale and physics step.
void Clock::Reset() { *this = Clock(); }

} // namespace platform
