/*
 * Looks up two static values by their registered names and sets each to false. A name that is
 * missing, or whose value will not take a bool, is reported as a set-up fault, and the other is
 * still handled.
 */
#include "effects/asdasdasd.h"

#include <string>

#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

namespace {
void ClearFlag(const asdasdasd& owner, const char* name) {
    StaticInfo* s = FindStatic(name);
    std::string why;
    if (!s) {
        SetUpFault(owner, name, "is not a game-wide value of this build; it is left alone");
    } else if (!SetStaticValue(*s, Value(false), &why)) {
        SetUpFault(owner, name, "cannot be cleared (it is not a true/false value)");
    }
}
} // namespace

void asdasdasd::Start() {
    ClearFlag(*this, "PlayerHealthSystem.mycounter");
    ClearFlag(*this, "Shooter.isPlayerHitted");
}

VELMORA_REGISTER_COMPONENT(asdasdasd)

} // namespace game
