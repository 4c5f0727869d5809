#pragma once
// A character on show (the cast gallery, staging in menus): plays the states
// of its animator one after another, each for `stateSeconds`, and walks round a
// circle about where it was placed when `walkRadius` is above 0, facing the
// way it goes. The animator's own clips follow the walking speed.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {
template <class T> class TypeBuilder;
class Animator;
} // namespace platform

namespace game {

class ShowcasePerformer : public platform::Component {
public:
    // ---- designer fields ----
    std::vector<std::string> states; // played in turn, from the first; empty: the animator's own default
    float stateSeconds = 2.5f;       // how long each state is shown
    float walkRadius = 0;            // units; 0 stands still
    float walkSpeed = 1.4f;          // units per second along the circle
    std::vector<std::string> clearBools; // bool parameters set false at the start ("hidden")

    static void Describe(platform::TypeBuilder<ShowcasePerformer>& t);

    void Start() override;
    void Update() override;

private:
    platform::Animator* animator_ = nullptr;
    platform::Vec3 centre_;
    float clock_ = 0;
    float angle_ = 0;
    size_t next_ = 0;
};

} // namespace game
