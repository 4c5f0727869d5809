#pragma once
// A trigger volume that switches on a second one (a ledge-climb volume, say)
// as soon as anything enters it, and never switches it off.
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
class BoxCollider;
}

namespace game {

class EdgeClimbTriggerActivate : public platform::Component {
public:
    // ---- designer fields ----
    platform::ComponentRef<platform::BoxCollider> triggerToActivate;

    static void Describe(platform::TypeBuilder<EdgeClimbTriggerActivate>& t);

    void OnTriggerEnter(platform::Collider& other) override;
};

} // namespace game
