/*
 * Locks the cursor in Start and releases it in two places: on the escape key, polled in OnGUI, and
 * in OnDestroy. Its visibility is left alone.
 */
#include "effects/MouseCursor.h"

#include "platform/core/world.h"
#include "platform/core/input_state.h"
#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

void MouseCursor::Start() { GetWorld().Input().SetCursorLocked(true); }

void MouseCursor::OnGUI() {
    if (Input().GetKeyDown(Key::Escape)) GetWorld().Input().SetCursorLocked(false);
}

void MouseCursor::OnDestroy() { GetWorld().Input().SetCursorLocked(false); }

VELMORA_REGISTER_COMPONENT(MouseCursor)

} // namespace game
