/*
 * Hiding is set once in Start, while locking is repeated in every Update, so a cursor unlocked
 * elsewhere is soon locked again. OnDisable undoes both.
 */
#include "effects/CursorLockHide.h"

#include "platform/core/world.h"
#include "platform/core/input_state.h"
#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

void CursorLockHide::Start() { GetWorld().Input().SetCursorVisible(false); }

void CursorLockHide::Update() { GetWorld().Input().SetCursorLocked(true); }

void CursorLockHide::OnDisable() {
    InputState& input = GetWorld().Input();
    input.SetCursorVisible(true);
    input.SetCursorLocked(false);
}

VELMORA_REGISTER_COMPONENT(CursorLockHide)

} // namespace game
