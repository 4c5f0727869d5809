#pragma once
// The player's hit-scan gun. Each shot casts a ray from the muzzle along its
// forward axis and acts on what it hits by the hit object's layer:
//   15  ApplyDamage(2) on its Shooter (a hit on a head volume, an object named
//       "Head" or tagged "Head", also counts a head shot on "GP_Manager");
//   16  Dia_Success, and 17 Dia_Failed(" "), on the GameDialogs of the object
//       tagged "MainCamera2";
//   23  Attack on its Suicide.
// A shot shows the muzzle flash, leaves a tracer to where it went and plays the
// shot sound. The weapon in hand comes from the weapon screen's number
// (weaponselection.weaponselected) through the weapon table, whose names are
// the ones the statistics count; the name goes into PlayerPref.CurrentWeaponName.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/reflect/asset_ref.h"

namespace platform {
template <class T> class TypeBuilder;
class AudioSource;
}

namespace game {

class Firearm : public platform::Component {
public:
    struct Weapon {
        int32_t number;          // what the weapon screen stores
        std::string_view name;   // what the kill statistics count
        float secondsPerShot;
        float range;
    };
    /// The weapons the weapon screen offers, by its buttons' numbers (1, 6, 5, 3).
    static constexpr std::array<Weapon, 4> kWeapons = {{
        {1, "M1911", 0.35f, 80},
        {6, "MP5", 0.1f, 100},
        {5, "AK47", 0.12f, 150},
        {3, "Shotgun", 0.9f, 40},
    }};
    static constexpr float kDamage = 2;
    static constexpr int kEnemyLayer = 15, kWinLayer = 16, kLoseLayer = 17, kSuicideLayer = 23;

    // ---- designer fields ----
    platform::ObjectRef muzzle;          // where shots start, along its forward axis (empty: this object)
    platform::ObjectRef muzzleFlash;     // shown briefly on each shot
    platform::ObjectRef tracer;          // template stretched along each shot, removed soon after
    platform::ComponentRef<platform::AudioSource> shotSound;
    platform::SoundClip shotClip;

    // ---- working state ----
    int32_t weaponNumber = 1;
    float nextShot = 0;

    static void Describe(platform::TypeBuilder<Firearm>& t);

    void Start() override;

    /// Fires once if the gun is ready (bound to the shoot button).
    void Fire();

    /// The weapon for a number the weapon screen stored; the pistol for any other number.
    static const Weapon& WeaponFor(int32_t number);
    const Weapon& Current() const { return WeaponFor(weaponNumber); }

private:
    platform::Routine HideFlash();
};

} // namespace game
