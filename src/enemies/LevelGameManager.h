#pragma once
// The in-level game manager, on the object named "GP_Manager": keeps the play
// statistics the quest board reads and moves an area-by-area level on.
//   per kill (each kill TimeController.enemyCounter counts): Target.checkClearArea,
//     "Total Enemies Kills In All Missions" + 1, "Total Enemies Kills By Weapon "
//     + PlayerPref.CurrentWeaponName + 1, PlayerPref.KillEnemy + 1, and
//     "Total Enemies Kill In Mission" + k kept at the best KillEnemy of mission k;
//   per head shot (HeadShot, from the firearm): "Total HeadShot" + 1;
//   at the start: "Total Enemy In Mission " + k = the mission's enemies;
//   when the level ends (a dialog stops time, or the scene goes): "Total Time
//     Played" + the seconds played;
//   TimeOverAt (a suicide attacker blew up): the level ends as time's up.
// k is PlayerPref.MissionNo. The scene may set `target` (else its first Target).
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class Target;

class LevelGameManager : public platform::Component {
public:
    // ---- designer fields ----
    platform::ComponentRef<Target> target;  // the areas told of each kill; empty: the scene's first Target

    // ---- working state ----
    float playedSeconds = 0;                // this level's play so far
    platform::Vec3 timeOverPosition{};      // where the level was last reported over

    static void Describe(platform::TypeBuilder<LevelGameManager>& t);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// One kill told by whoever saw it (the kill counter is followed on its own).
    void OnEnemyKilled();
    /// A hit on a head volume.
    void HeadShot();
    /// The level ends as time's up (a suicide attacker reached the player at `position`).
    void TimeOverAt(platform::Vec3 position);

private:
    void FlushPlayedTime();
    int32_t reported_ = 0;    // kills taken from TimeController.enemyCounter so far
    float flushed_ = 0;       // of playedSeconds, already added to the store
    bool ended_ = false;
};

} // namespace game
