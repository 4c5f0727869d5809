/*
 * Enables the referenced box collider whenever something enters this object's trigger. The
 * entering collider is not examined, repeated entries simply enable the box again, and an empty
 * reference goes to SetUpFault instead.
 */
#include "player/EdgeClimbTriggerActivate.h"

#include "platform/physics/box_collider.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void EdgeClimbTriggerActivate::Describe(TypeBuilder<EdgeClimbTriggerActivate>& t) {
    t.Field("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate);
}

void EdgeClimbTriggerActivate::OnTriggerEnter(Collider& /*other*/) {
    if (BoxCollider* box = triggerToActivate.Get())
        box->SetEnabled(true);
    else
        SetUpFault(*this, "triggerToActivate", "is not set; nothing is switched on");
}

VELMORA_REGISTER_COMPONENT(EdgeClimbTriggerActivate)

} // namespace game
