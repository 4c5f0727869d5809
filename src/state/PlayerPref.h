#pragma once
// Game-wide values shared across scenes (and with the in-level shooter
// systems): a plain holder of statics, never used as an object. Each value gets
// its initial value once per run and survives scene loads.
#include <cstdint>
#include <string>

#include "platform/core/handle.h"

namespace game {


struct PlayerPref {
    // Used by the game's own components (declaration order matters to nobody but readers).
    static int32_t TotalEnemy;                 // enemies to kill in the current mission
    static int32_t MissionNo;                  // current mission, counted from 1
    static int32_t TotalQuest;                 // quests ready to be claimed
    static bool IsSoundOn;                     // sound effects play only while true
    static bool IsComeFromMenu;                // entered from the menu: briefing still to show
    static platform::ObjectRef Menu_Loading;   // the slider showing loading progress
    static std::string MissionTask;            // task text of the current mission

    // Read and written by the in-level shooter systems; initial values only.
    static int32_t Fov;
    static int32_t Health;
    static int32_t Range_AutoFire;
    static int32_t KillEnemy;                  // kills in the current mission
    static int32_t BulletLeft;
    static int32_t Ammo;
    static int32_t TotalDoller;
    static int32_t TotalMedal;
    static int32_t TotalGrenade;
    static int32_t TotalArmor;
    static int32_t primarygun;
    static int32_t secondarygun;
    static int32_t DefuseBombTime;
    static int32_t ExtraTask_achivement;
    static int32_t TotalExtraTask;
    static float TotalTimePlayed;
    static float Sensitivity;
    static bool is_apply_chang;
    static bool AutoFire;
    static bool IsGameOver;
    static bool IsGamePause;
    static bool IsZoom;
    static bool IsPickArmor;
    static bool IsStartArmor;
    static bool isMinesTextShow;
    static bool isExtraItemPick;
    static platform::ObjectRef CurrentGun;
    static std::string CurrentWeaponName;      // weapon in hand; appended to a statistics key

    /// Registers every field as a game-wide value "PlayerPref.<name>" (scenarios, overlay).
    static void RegisterValues();
};

} // namespace game
