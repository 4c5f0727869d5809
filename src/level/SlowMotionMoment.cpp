/*
 * Watches the clock's time scale every frame instead of being told about slow motion: a scale
 * between 0 and 1 starts a moment, and real time or an outside change of scale ends it. Update()
 * moves between idle and running, and Finish() is the one way back to idle.
 */
#include "level/SlowMotionMoment.h"

#include <cmath>

#include "platform/core/clock.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void SlowMotionMoment::Describe(TypeBuilder<SlowMotionMoment>& t) {
    t.Field("realSeconds", &SlowMotionMoment::realSeconds)
        .Field("uses", &SlowMotionMoment::uses)
        .Field("normalStep", &SlowMotionMoment::normalStep)
        .Field("button", &SlowMotionMoment::button)
        .Field("usesLeft", &SlowMotionMoment::usesLeft)
        .Field("running", &SlowMotionMoment::running)
        .Field("elapsed", &SlowMotionMoment::elapsed);
}

void SlowMotionMoment::Start() {
    usesLeft = uses;
    running = false;
    elapsed = 0.0f;
    // The negated comparison also rejects NaN, which a plain "<= 0" test would let through.
    if (!(realSeconds > 0.0f) || !std::isfinite(realSeconds)) {
        SetUpFault(*this, "realSeconds", "must be a number of seconds above 0; slow motion is not ended");
        sound_ = false;
    }
    if (!(normalStep > 0.0f && normalStep <= 1.0f)) {
        SetUpFault(*this, "normalStep", "must be a physics step in (0, 1] seconds; slow motion is not ended");
        sound_ = false;
    }
    if (uses < 1) SetUpFault(*this, "uses", "is below 1; the level gives no slow motion");
    if (uses < 1)
        if (GameObject* b = button.Get()) b->SetActive(false);
}

void SlowMotionMoment::Update() {
    if (!sound_) return;
    Clock& clock = MutableTime();
    const float scale = clock.TimeScale();
    if (!running) {
        if (scale > 0.0f && scale < 1.0f) {
            // Slow motion has just begun (the control was pressed).
            running = true;
            elapsed = 0.0f;
            // A use is spent when the moment begins. With uses 3, the third press brings the count
            // to 0 and hides the button while that moment still runs its full length.
            if (usesLeft > 0) --usesLeft;
            if (usesLeft == 0)
                if (GameObject* b = button.Get()) b->SetActive(false);
        } else if (scale >= 1.0f && clock.FixedDeltaTime() != normalStep) {
            clock.SetFixedDeltaTime(normalStep); // a resume ended a moment while it was held
        }
        return;
    }
    if (scale == 0.0f) return;            // frozen by a dialog: the moment waits
    if (scale >= 1.0f) return Finish(false); // someone else brought time back
    // Unscaled time keeps the length in real seconds; at scale 0.5, scaled time would stretch 3
    // seconds to 6.
    elapsed += clock.UnscaledDeltaTime();
    if (elapsed >= realSeconds) Finish(true);
}

// restoreScale is false when the scale is already 1 or more, so a value set elsewhere is not
// overwritten; the physics step is put back either way.
void SlowMotionMoment::Finish(bool restoreScale) {
    Clock& clock = MutableTime();
    if (restoreScale) clock.SetTimeScale(1.0f);
    clock.SetFixedDeltaTime(normalStep);
    running = false;
    elapsed = 0.0f;
}

VELMORA_REGISTER_COMPONENT(SlowMotionMoment)

} // namespace game
