#pragma once
// Game time. The world advances it once per frame from the real frame time the
// driver measured (a window) or chose (a headless run's fixed 1/60 s).
#include <cstdint>

namespace platform {

class Clock {
public:
    float DeltaTime() const { return deltaTime_; }               ///< scaled seconds of this frame
    float UnscaledDeltaTime() const { return unscaledDelta_; }   ///< real seconds of this frame
    double Time() const { return time_; }                        ///< scaled seconds since start
    double UnscaledTime() const { return unscaledTime_; }        ///< real seconds since start
    /// Real seconds since start-up (the same clock as UnscaledTime, kept by its usual name).
    double RealtimeSinceStartup() const { return unscaledTime_; }
    float TimeScale() const { return timeScale_; }
    /// Sets the time scale; negative or non-finite values are refused and the scale kept.
    bool SetTimeScale(float scale);
    float FixedDeltaTime() const { return fixedDelta_; }          ///< seconds per physics step
    /// Sets the physics step; values outside (0, 1] are refused and the step kept.
    bool SetFixedDeltaTime(float seconds);
    uint64_t FrameCount() const { return frame_; }
    /// Longest real frame the world accepts; a longer hitch is clamped to it.
    float MaximumDeltaTime() const { return maxDelta_; }

    /// Starts a new frame lasting `realSeconds` (clamped to [0, MaximumDeltaTime()]).
    void BeginFrame(float realSeconds);
    void Reset();

private:
    float deltaTime_ = 0, unscaledDelta_ = 0;
    double time_ = 0, unscaledTime_ = 0;
    float timeScale_ = 1;
    float fixedDelta_ = 0.02f;
    float maxDelta_ = 1.0f / 3.0f;
    uint64_t frame_ = 0;
};

} // namespace platform
