#pragma once
// The fight on a keyboard and mouse, beside the on-screen buttons: a left click
// in the scene fires while the rifle is ready (a drag still turns the camera),
// Space punches, Q throws the left punch, E kicks, R draws or puts away the
// rifle and C switches the head light. It acts on the character the movement
// stick on the same object moves (or on `fighter` when there is none), and
// only through the same calls the buttons make.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class PLayerFireController;

class DesktopFightInput : public platform::Component {
public:
    platform::ObjectRef fighter;      // used when no movement stick names the character
    float clickSlop = 6.0f;           // pixels a press may travel and still count as a click

    static void Describe(platform::TypeBuilder<DesktopFightInput>& t);

    void Update() override;

private:
    platform::GameObject* Character() const;
    void Strike(PLayerFireController& fire, int which);

    bool pressInScene_ = false;
    platform::Vec2 pressAt_;
};

} // namespace game
