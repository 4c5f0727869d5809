#pragma once
// Clicks on buttons that are objects of the 3D scene: in the frame the primary
// pointer goes down, a ray from `cam` (the main camera when it is empty or
// gone) through the pointer, up to 100 units. A hit in layer 11 starts the
// scene load of its LoadSceneButton; a hit in layer 12 marks its showcase
// button pressed and then runs the button's action. Anything else, and
// anything farther, is left alone. A press on an interface element is the
// interface's and casts nothing.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/render/geometry.h"

namespace platform {
template <class T> class TypeBuilder;
class Camera;
} // namespace platform

namespace game {

class ClickBehaviour : public platform::Component {
public:
    static constexpr int kSceneButtonLayer = 11;
    static constexpr int kShowcaseButtonLayer = 12;
    static constexpr float kReach = 100.0f; // units

    // ---- designer fields ----
    platform::ComponentRef<platform::Camera> cam; // may be empty: the main camera

    // ---- working state ----
    platform::Ray ray; // this frame's click ray

    static void Describe(platform::TypeBuilder<ClickBehaviour>& t);

    void Update() override;
};

} // namespace game
