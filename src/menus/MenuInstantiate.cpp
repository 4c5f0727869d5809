/*
 * Copies the Menu template into the world once, passing on the template's own position and
 * rotation; when Required yields no object for Menu, Start returns before anything is created.
 */
#include "menus/MenuInstantiate.h"

#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void MenuInstantiate::Describe(TypeBuilder<MenuInstantiate>& t) { t.Field("Menu", &MenuInstantiate::Menu); }

void MenuInstantiate::Start() {
    GameObject* menu = Required(Menu, *this, "Menu");
    if (!menu) return;
    const Transform& at = menu->GetTransform();
    GetWorld().Instantiate(*menu, at.Position(), at.Rotation());
}

VELMORA_REGISTER_COMPONENT(MenuInstantiate)

} // namespace game
