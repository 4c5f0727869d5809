/*
 * Unlocks weapon buttons from the stored level progress and turns a press into a weapon number for
 * the next scenes. Update repeats the unlocking every frame, so progress stored while the screen
 * is open takes effect without a reload. The four button methods all go through Choose, which
 * writes the static weaponselected before it loads the scene.
 */
#include "menus/weaponselection.h"

#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/ui/selectable.h"
#include "state/GameServices.h"
#include "state/StoredKeys.h"

namespace game {

using namespace platform;
using C = weaponselection;

int32_t weaponselection::weaponselected = 1;

void weaponselection::Describe(TypeBuilder<weaponselection>& t) {
    t.Field("loading", &C::loading)
        .Field("gun2", &C::gun2)
        .Field("gun3", &C::gun3)
        .Field("gun4", &C::gun4)
        .Method("button1", &C::button1)
        .Method("button2", &C::button2)
        .Method("button3", &C::button3)
        .Method("button4", &C::button4)
        .Static("weaponselected", &C::weaponselected);
}

void weaponselection::Start() {
    weaponselected = 1;
    Required(loading, *this, "loading");
}

void weaponselection::Update() {
    Store* store = GameStore(GetWorld());
    const int32_t open = store ? Read(*store, keys::LevelOpen) : 0;
    const ObjectRef guns[3] = {gun2, gun3, gun4};
    // Unlocking is never undone here.
    for (size_t i = 0; i < kUnlockAbove.size(); ++i) {
        // The limit itself is not enough: with LevelOpen at 6, gun2 unlocks (above 4) but gun3
        // stays locked.
        if (open <= kUnlockAbove[i]) continue;
        GameObject* gun = guns[i].Get();
        if (!gun) {
            SetUpFault(*this, i == 0 ? "gun2" : i == 1 ? "gun3" : "gun4", "is not set; that weapon cannot unlock");
            continue;
        }
        if (Button* b = gun->GetComponent<Button>()) b->SetEnabled(true);
        // The covers are found by position, so they must be the gun's first two children.
        for (size_t child = 0; child < 2; ++child)
            if (Transform* cover = gun->GetTransform().GetChild(child)) cover->Owner().SetActive(false);
    }
}

void weaponselection::Choose(int button) {
    SetActive(loading, true);
    // Buttons count from 1 and the table from 0: button 2 stores 6.
    weaponselected = kWeaponNumbers[static_cast<size_t>(button - 1)];
    LoadScene(GetWorld(), 2);
}

void weaponselection::button1() { Choose(1); }
void weaponselection::button2() { Choose(2); }
void weaponselection::button3() { Choose(3); }
void weaponselection::button4() { Choose(4); }

VELMORA_REGISTER_COMPONENT(weaponselection)

} // namespace game
