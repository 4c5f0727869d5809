#pragma once
// Makes the level's slow motion a moment the player can use: TimeManager's slow
// motion has no end of its own and leaves the physics step short, so this
// component, on the same object, ends each slow-motion moment after
// `realSeconds` of real time (time scale back to 1, physics step back to
// `normalStep`) and counts the moments the level gives; once `uses` are spent
// it hides `button`, the control bound to TimeManager.DoSlowmotion.
//
// A dialog that freezes time (scale 0) holds the moment; one that resumes at
// scale 1 ends it, and the physics step is put back then too. Pressing the
// button again during a moment does not start a new one.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class SlowMotionMoment : public platform::Component {
public:
    // ---- designer fields ----
    float realSeconds = 3.0f;    // real seconds one moment lasts
    int32_t uses = 3;            // moments the level gives
    float normalStep = 0.02f;    // seconds per physics step at time scale 1
    platform::ObjectRef button;  // the slow-motion control; hidden once every use is spent

    // ---- public working state ----
    int32_t usesLeft = 0;        // moments still to come
    bool running = false;        // a moment is under way
    float elapsed = 0.0f;        // real seconds of the current moment

    static void Describe(platform::TypeBuilder<SlowMotionMoment>& t);

    void Start() override;
    void Update() override;

private:
    void Finish(bool restoreScale);
    bool sound_ = true;          // fields usable; a faulty set-up leaves time alone
};

} // namespace game
