/*
 * Turns physical contact with tagged objects into level events. Both contact callbacks reduce what
 * was touched to one object and pass it to Hit, which acts on its tag. The two dialog outcomes
 * look up their dialogs at the moment of contact, while the third changes scene objects and a
 * shared static flag directly.
 */
#include "enemies/hitdetection.h"

#include "level/GameDialogs.h"
#include "level/TimeController.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void hitdetection::Describe(TypeBuilder<hitdetection>& t) { t.Field("secpartLevel3", &hitdetection::secpartLevel3); }

GameDialogs* hitdetection::Dialogs() {
    GameObject* camera = GetWorld().FindWithTag("MainCamera2");
    GameDialogs* d = camera ? camera->GetComponent<GameDialogs>() : nullptr;
    if (!d) SetUpFault(*this, "MainCamera2", "no object tagged 'MainCamera2' carries GameDialogs; the marker does nothing");
    return d;
}

// A contact may come without a collider, so the object reference stands in; with neither, the
// contact is ignored.
void hitdetection::OnCollisionEnter(const Collision& collision) {
    GameObject* other = collision.collider ? &collision.collider->Object() : collision.object.Get();
    if (other) Hit(*other);
}

void hitdetection::OnTriggerEnter(Collider& other) { Hit(other.Object()); }

void hitdetection::Hit(GameObject& marker) {
    GameObject* other = &marker;
    LOG_INFO("hi . . . %s ", other->Name().c_str());
    const std::string& tag = other->Tag();
    if (tag == "waterfail") {
        if (GameDialogs* d = Dialogs()) d->Dia_Failed(" ");
    } else if (tag == "levelfinal2") {
        if (GameDialogs* d = Dialogs()) d->Dia_Success();
        LOG_INFO("level completes . . . ");
    } else if (tag == "level3") {
        // A missing second part is only reported: the flag is still cleared and the marker still
        // switched off.
        if (GameObject* second = secpartLevel3.Get())
            second->SetActive(true);
        else
            SetUpFault(*this, "secpartLevel3", "is not set; the level's second part does not open");
        TimeController::islevelover = false;
        // A marker at the root has no parent, so then it is the only object switched off.
        Transform* parent = other->GetTransform().Parent();
        other->SetActive(false);
        if (parent) parent->Owner().SetActive(false);
    }
}

VELMORA_REGISTER_COMPONENT(hitdetection)

} // namespace game
