#pragma once
// A button of the effects showcase: an object in the 3D scene (layer 12, with a
// collider) that the click handler marks pressed and then asks to run its
// action. The showcase reads the pressed flag and clears it once it has acted
// on it. The button's own action is the visible press: it sinks a little and
// flashes the colour of its face (the first renderer on it or below it), and
// it may also send `message` to `target` (any public method without
// arguments, by name).
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class ShowcaseButton : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef target; // receives `message` on every press; may be empty
    std::string message;        // a public method of target's components; empty sends nothing
    platform::Color pressedColor{1.0f, 0.85f, 0.3f, 1.0f}; // the flash of a press

    // ---- working state ----
    bool pressed = false; // set by a click, cleared by whoever acts on it

    static void Describe(platform::TypeBuilder<ShowcaseButton>& t);

    void Awake() override;
    /// The press itself: sink and flash (and send `message` to `target`).
    void Action();

private:
    platform::Vec3 restPosition_;
};

} // namespace game
