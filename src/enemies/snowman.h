#pragma once
// A snowman that hides until the player sees it from close enough (on screen and
// within seeDistance), hides again once both off screen and farther, turns
// smoothly about the vertical axis to face its target, and blows up when a
// vehicle's suspension collider ("colSuspension") runs into it while it shows.
//
// The snowman provides a renderer and an Animator (bool "hidden", state
// "snowman_hide") on itself or its children.
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {
template <class T> class TypeBuilder;
class Animator;
class Renderer;
}

namespace game {

class snowman : public platform::Component {
public:
    platform::ObjectRef targetObj;
    float seeDistance = 60;
    platform::ObjectRef exploderObj;
    platform::ComponentRef<platform::Animator> anim;
    std::string behaviour = "hidden";
    float n = 0;
    bool isVisible = false;

    static constexpr float kTurnRate = 5.0f;

    static void Describe(platform::TypeBuilder<snowman>& t);

    void Start() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider& other) override;

    void faceTarget();
    void explode(platform::Vec3 colPos);
    void reset();

private:
    void ExplodeByName() { explode({}); } // what "explode" does when a scene calls it by name
    void SetHidden(bool hidden);
    platform::ComponentRef<platform::Renderer> renderer_;
};

} // namespace game
