#include "level/TimeManager.h"

#include "platform/core/clock.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

namespace {
constexpr float kNormalPhysicsStep = 0.02f; // seconds, at time scale 1
}

void TimeManager::Describe(TypeBuilder<TimeManager>& t) {
    t.Field("slowdownFactor", &TimeManager::slowdownFactor)
        .Field("slowdownLength", &TimeManager::slowdownLength)
        .Method("DoSlowmotion", &TimeManager::DoSlowmotion);
}

void TimeManager::DoSlowmotion() {
    Clock& clock = MutableTime();
    if (!clock.SetTimeScale(slowdownFactor)) {
        SetUpFault(*this, "slowdownFactor", "is not a time scale of 0 or more; slow motion stays off");
        return;
    }
    // A frozen scale (0) would ask for a zero step, which the clock refuses: the step is kept then.
    clock.SetFixedDeltaTime(clock.TimeScale() * kNormalPhysicsStep);
}

VELMORA_REGISTER_COMPONENT(TimeManager)

} // namespace game
