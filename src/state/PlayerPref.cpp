/*
 * Gives the shared game values their storage and starting contents, then hands their addresses to
 * the platform's registry while static objects are being initialised. RegisterValues passes a name
 * and an address to Add, which takes the kind from the field's type and the initial value from
 * what the field holds at that moment. The order within the file matters: dynamic initialisation
 * runs from top to bottom here, so the definitions must stay above the registration that reads
 * them.
 */
#include "state/PlayerPref.h"

#include "platform/reflect/type_registry.h"

namespace game {

int32_t PlayerPref::TotalEnemy = 10;
int32_t PlayerPref::MissionNo = 1;
int32_t PlayerPref::TotalQuest = 0;
bool PlayerPref::IsSoundOn = true;
bool PlayerPref::IsComeFromMenu = true;
platform::ObjectRef PlayerPref::Menu_Loading;
std::string PlayerPref::MissionTask = "Eleminate all Enemies in the first mission";

int32_t PlayerPref::Fov = 1;
int32_t PlayerPref::Health = 0;
int32_t PlayerPref::Range_AutoFire = 500;
int32_t PlayerPref::KillEnemy = 0;
int32_t PlayerPref::BulletLeft = 0;
int32_t PlayerPref::Ammo = 0;
int32_t PlayerPref::TotalDoller = 0;
int32_t PlayerPref::TotalMedal = 0;
int32_t PlayerPref::TotalGrenade = 0;
int32_t PlayerPref::TotalArmor = 0;
int32_t PlayerPref::primarygun = 0;
int32_t PlayerPref::secondarygun = 2;
int32_t PlayerPref::DefuseBombTime = 0;
int32_t PlayerPref::ExtraTask_achivement = 0;
int32_t PlayerPref::TotalExtraTask = 0;
float PlayerPref::TotalTimePlayed = 0;
float PlayerPref::Sensitivity = 0;
bool PlayerPref::is_apply_chang = true;
bool PlayerPref::AutoFire = true;
bool PlayerPref::IsGameOver = false;
bool PlayerPref::IsGamePause = false;
bool PlayerPref::IsZoom = false;
bool PlayerPref::IsPickArmor = false;
bool PlayerPref::IsStartArmor = false;
bool PlayerPref::isMinesTextShow = false;
bool PlayerPref::isExtraItemPick = false;
platform::ObjectRef PlayerPref::CurrentGun;
std::string PlayerPref::CurrentWeaponName = "Sniper";

namespace {

// PlayerPref is no component, so its values are registered as a holder of statics.
template <class V>
void Add(const char* name, V* address) {
    platform::StaticInfo s;
    s.name = std::string("PlayerPref.") + name;
    s.kind = platform::detail::FieldTraits<V>::kind;
    // A static member lives until the program ends, so this pointer does not go stale when a scene
    // is unloaded.
    s.address = address;
    // Read at the moment of the call: registering again after play has changed a field would
    // record the changed value as its initial one.
    s.initial = platform::Value(*address);
    platform::detail::AddStatic(std::move(s));
}

// Nothing reads this flag; its initialiser is there to run the registration. Placed above
// MissionTask or CurrentWeaponName, it would read strings not yet constructed.
[[maybe_unused]] const bool registered = [] {
    PlayerPref::RegisterValues();
    return true;
}();

} // namespace

// A new field needs a line here as well as its definition, or it stays unregistered. The kind
// follows from the pointer's type, but the name is typed by hand and must match the field.
void PlayerPref::RegisterValues() {
    Add("TotalEnemy", &TotalEnemy);
    Add("MissionNo", &MissionNo);
    Add("TotalQuest", &TotalQuest);
    Add("IsSoundOn", &IsSoundOn);
    Add("IsComeFromMenu", &IsComeFromMenu);
    Add("Menu_Loading", &Menu_Loading);
    Add("MissionTask", &MissionTask);
    Add("Fov", &Fov);
    Add("Health", &Health);
    Add("Range_AutoFire", &Range_AutoFire);
    Add("KillEnemy", &KillEnemy);
    Add("BulletLeft", &BulletLeft);
    Add("Ammo", &Ammo);
    Add("TotalDoller", &TotalDoller);
    Add("TotalMedal", &TotalMedal);
    Add("TotalGrenade", &TotalGrenade);
    Add("TotalArmor", &TotalArmor);
    Add("primarygun", &primarygun);
    Add("secondarygun", &secondarygun);
    Add("DefuseBombTime", &DefuseBombTime);
    Add("ExtraTask_achivement", &ExtraTask_achivement);
    Add("TotalExtraTask", &TotalExtraTask);
    Add("TotalTimePlayed", &TotalTimePlayed);
    Add("Sensitivity", &Sensitivity);
    Add("is_apply_chang", &is_apply_chang);
    Add("AutoFire", &AutoFire);
    Add("IsGameOver", &IsGameOver);
    Add("IsGamePause", &IsGamePause);
    Add("IsZoom", &IsZoom);
    Add("IsPickArmor", &IsPickArmor);
    Add("IsStartArmor", &IsStartArmor);
    Add("isMinesTextShow", &isMinesTextShow);
    Add("isExtraItemPick", &isExtraItemPick);
    Add("CurrentGun", &CurrentGun);
    Add("CurrentWeaponName", &CurrentWeaponName);
}

} // namespace game
