#pragma once
// Switches the game into slow motion: the time scale drops to slowdownFactor and
// the physics step shrinks with it, so physics keeps its detail. Nothing here
// ends slow motion; the next component to set the time scale does (a dialog's
// resume, say), and the physics step stays as it was set.
//
// The scene binds DoSlowmotion to a control or an animation event.
#include "platform/core/component.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class TimeManager : public platform::Component {
public:
    // ---- designer fields ----
    float slowdownFactor = 0.05f;  // the time scale during slow motion
    float slowdownLength = 2.0f;   // seconds; kept for the scenes that set it, not read

    static void Describe(platform::TypeBuilder<TimeManager>& t);

    /// Time scale = slowdownFactor; physics step = that scale x 0.02 s.
    void DoSlowmotion();
};

} // namespace game
