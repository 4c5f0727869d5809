#pragma once
// The level timer and the judge of the kill-count goals. Sits on the level
// camera next to GameDialogs. Counts the scene's seconds down on scaled time
// while the level is not paused, opens the time's-up dialog once, ends the
// level in success when enough enemies died or in failure when a police officer
// did, and owns the level-wide flags other components read.
//
// The scene provides: timeTM and EnemyKilled (interface texts), maincamera (an
// object carrying GameDialogs), and the stage objects bloodscreen,
// vaccineinjection, firstpart and captureZombie (any may be left empty).
#include <array>
#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class GameDialogs;

class TimeController : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef timeTM;           // text showing the remaining whole seconds
    platform::ObjectRef EnemyKilled;      // text showing the kill counter
    platform::ObjectRef maincamera;       // carries the GameDialogs that gets the time's-up call
    platform::ObjectRef bloodscreen;
    platform::ObjectRef vaccineinjection;
    platform::ObjectRef firstpart;
    platform::ObjectRef captureZombie;

    // ---- public working state ----
    bool canJump = false;                 // read by the door volumes; nothing here sets it true
    float timeToCompleteLevel = 0;        // seconds remaining
    int32_t timecounter = 0;              // seconds remaining, truncated toward zero, as shown

    /// Seconds allowed per scene index 0..21.
    static constexpr std::array<int32_t, 22> timeToCompleteLevels = {
        180, 180, 100, 150, 150, 150, 450, 300, 300, 400, 850,
        500, 950, 300, 300, 300, 100, 100, 100, 1000, 1000, 1000};

    // ---- game-wide values ----
    static bool isGamePaused;
    static bool islevelover;
    static bool isTimeOver;
    static int32_t enemyCounter;
    static int32_t policeCounter;
    static int32_t animalCounter;

    static void Describe(platform::TypeBuilder<TimeController>& t);

    void Start() override;
    void Update() override;

    /// Hides the bars, waits 2.5 s of game time, stops time and opens the success dialog.
    platform::Routine levelComplete();
    /// As levelComplete, but opens the failure dialog with `statement`.
    platform::Routine levelFail(std::string statement);

private:
    void ApplyKillRules(int sceneIndex);
    void StageEffect();
    void Complete();
    platform::Routine EndLevel(bool success, std::string statement);

    int sceneIndex_ = -1;
    bool countdownOff_ = false; // the scene has no entry in the table
};

} // namespace game
