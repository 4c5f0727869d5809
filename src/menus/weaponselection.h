#pragma once
// The weapon screen: four weapon buttons, the second to fourth unlocked as more
// levels are opened ("LevelOpen" above 4, 6 and 8). A choice shows the loading
// overlay, records the weapon for the level's weapon set-up (weaponselected)
// and loads the level selection (build index 2).
//
// The scene provides loading and gun2..gun4: buttons with an on-screen Button
// (disabled while locked) and two children covering them while locked.
#include <array>
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class weaponselection : public platform::Component { // name bound by scenes; keep spelling
public:
    // ---- designer fields ----
    platform::ObjectRef loading; // loading overlay
    platform::ObjectRef gun2, gun3, gun4;

    // ---- game-wide value ----
    static int32_t weaponselected; // the chosen weapon's number; read by the level's weapon set-up

    /// What button1..button4 store in weaponselected.
    static constexpr std::array<int32_t, 4> kWeaponNumbers = {1, 6, 5, 3};
    /// Weapons 2..4 unlock when "LevelOpen" is above these.
    static constexpr std::array<int32_t, 3> kUnlockAbove = {4, 6, 8};

    static void Describe(platform::TypeBuilder<weaponselection>& t);

    void Start() override;
    void Update() override;

    void button1();
    void button2();
    void button3();
    void button4();

private:
    void Choose(int button);
};

} // namespace game
