/*
 * Runs one level's clock and goals from a per-frame update. Start clears the shared static flags
 * and counters and loads the scene's seconds. Update then shows the numbers, tests the police and
 * enemy counters against the scene's rules, and finally moves the clock. Every ending goes through
 * EndLevel, a routine that outlives the frame that started it. The counters are only reset and
 * read here, so a kill has to be added after Start has run to count.
 */
#include "level/TimeController.h"

#include <cmath>

#include "level/GameDialogs.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

// Static storage lasts across scene loads, so values from the previous level would still be here
// if Start did not reset them.
bool TimeController::isGamePaused = false;
bool TimeController::islevelover = false;
bool TimeController::isTimeOver = false;
int32_t TimeController::enemyCounter = 0;
int32_t TimeController::policeCounter = 0;
int32_t TimeController::animalCounter = 0;

namespace {
constexpr int kPoliceScene = 22; // the one scene where police deaths only count
const char* const kPoliceStatement = "Do Not kill the Police Man!";
} // namespace

void TimeController::Describe(TypeBuilder<TimeController>& t) {
    t.Field("timeTM", &TimeController::timeTM)
        .Field("EnemyKilled", &TimeController::EnemyKilled)
        .Field("maincamera", &TimeController::maincamera)
        .Field("bloodscreen", &TimeController::bloodscreen)
        .Field("vaccineinjection", &TimeController::vaccineinjection)
        .Field("firstpart", &TimeController::firstpart)
        .Field("captureZombie", &TimeController::captureZombie)
        .Field("canJump", &TimeController::canJump)
        .Field("timeToCompleteLevel", &TimeController::timeToCompleteLevel)
        .Field("timecounter", &TimeController::timecounter)
        .Method("levelComplete", &TimeController::levelComplete)
        .Method("levelFail", &TimeController::levelFail)
        .Static("isGamePaused", &TimeController::isGamePaused)
        .Static("islevelover", &TimeController::islevelover)
        .Static("isTimeOver", &TimeController::isTimeOver)
        .Static("enemyCounter", &TimeController::enemyCounter)
        .Static("policeCounter", &TimeController::policeCounter)
        .Static("animalCounter", &TimeController::animalCounter);
}

void TimeController::Start() {
    islevelover = false;
    enemyCounter = animalCounter = policeCounter = 0;
    sceneIndex_ = CurrentSceneIndex(GetWorld());
    // The table has 22 entries, so scene 6 gets 450 seconds, while scene 22, the police scene,
    // falls outside and runs without a countdown.
    if (sceneIndex_ >= 0 && sceneIndex_ < static_cast<int>(timeToCompleteLevels.size())) {
        timeToCompleteLevel = static_cast<float>(timeToCompleteLevels[static_cast<size_t>(sceneIndex_)]);
    } else {
        // Reading past the table would give garbage seconds: the countdown stays off instead.
        LOG_ERROR("TimeController on '%s': scene index %d has no entry in the table of level times "
                  "(0..21); the countdown stays off",
                  Object().Path().c_str(), sceneIndex_);
        countdownOff_ = true;
        timeToCompleteLevel = 0;
    }
    isTimeOver = false;
    isGamePaused = false;
    canJump = false;
    ShowText(timeTM, FloatText(timeToCompleteLevel), *this, "timeTM");
}

void TimeController::Update() {
    // Truncation drops the fraction: 149.9 shows as 149, and a last step to -0.01 still shows 0.
    timecounter = static_cast<int32_t>(std::trunc(timeToCompleteLevel));
    LOG_FRAME("counter %d", timecounter);
    ShowText(timeTM, std::to_string(timecounter), *this, "timeTM");

    // The rules below hold in every frame once met; one ending routine waits at a time.
    if (sceneIndex_ != kPoliceScene && policeCounter >= 1)
        StartRoutineOnce("levelFail", [this] { return levelFail(kPoliceStatement); });

    ShowText(EnemyKilled, std::to_string(sceneIndex_ == kPoliceScene ? policeCounter : enemyCounter), *this,
             "EnemyKilled");
    ApplyKillRules(sceneIndex_);

    if (Input().Platform() == PlatformKind::Android && Input().GetKeyUp(Key::Escape)) LoadScene(GetWorld(), 2);

    // This must come before the clock moves: with no table entry the time is 0, and the first step
    // below it would open the time's-up dialog.
    if (countdownOff_) return;
    // Zero still counts as running, so the clock takes one more step below it and then stops. That
    // negative value is what the next test waits for.
    if (timeToCompleteLevel >= 0 && !isGamePaused) timeToCompleteLevel -= Time().DeltaTime();
    // The time stays negative from here on, so isTimeOver is the latch that keeps the dialog from
    // opening again in each later frame.
    if (timeToCompleteLevel < 0 && !isTimeOver) {
        if (GameObject* cam = Required(maincamera, *this, "maincamera")) {
            if (GameDialogs* dialogs = cam->GetComponent<GameDialogs>())
                dialogs->Dia_TimesUp();
            else
                SetUpFault(*this, "maincamera", "carries no GameDialogs; the time's-up dialog cannot open");
        }
        // Set even when no dialog could be opened, so a missing GameDialogs is reported once and
        // not every frame.
        isTimeOver = true;
    }
}

// Runs again in every frame in which its rule holds, so it should contain only steps that can be
// repeated without adding up.
void TimeController::StageEffect() {
    SetActive(bloodscreen, false);
    SetActive(vaccineinjection, true);
    SetActive(firstpart, false);
    islevelover = true;
}

void TimeController::Complete() {
    SetActive(bloodscreen, false);
    StartRoutineOnce("levelComplete", [this] { return levelComplete(); });
    islevelover = true;
}

// Compares with >= because several kills may land between two frames and skip the exact number.
// Scenes without a case, the police scene among them, have no kill goal here.
void TimeController::ApplyKillRules(int scene) {
    const int n = enemyCounter;
    // Each rule: the kills that open the level's next stage, and those that complete it (0: never).
    auto staged = [&](int stage, int complete) {
        // Completion is only looked at past this return, so the stage count must not exceed the
        // complete count. With staged(6, 10), 5 kills do nothing, 6 to 9 open the stage, and 10
        // also start the ending.
        if (n < stage) return;
        StageEffect();
        if (n >= complete) Complete();
    };
    switch (scene) {
    case 3:
        if (n >= 6) {
            SetActive(bloodscreen, false);
            islevelover = true;
            SetActive(vaccineinjection, true);
        }
        break;
    case 4: staged(6, 10); break;
    case 5:
        if (n >= 15) Complete();
        break;
    case 6: staged(10, 20); break;
    case 7:
    case 8:
        // These two scenes reveal captureZombie and set islevelover, but do not start
        // levelComplete themselves.
        if (n >= 20) {
            SetActive(bloodscreen, false);
            SetActive(captureZombie, true);
            islevelover = true;
        }
        break;
    case 9: staged(15, 30); break;
    case 10:
        if (n >= 30) Complete();
        break;
    case 11: staged(20, 40); break;
    case 12: staged(25, 50); break;
    default: break;
    }
}

Routine TimeController::levelComplete() { return EndLevel(true, {}); }

// The text travels by value into the routine's own frame. A reference could dangle, because the
// caller has returned long before the wait ends.
Routine TimeController::levelFail(std::string statement) { return EndLevel(false, std::move(statement)); }

Routine TimeController::EndLevel(bool success, std::string statement) {
    // The bars are hidden on this object's own GameDialogs, while the closing dialog is opened on
    // the one found by tag after the wait.
    if (GameDialogs* own = Object().GetComponent<GameDialogs>()) {
        SetActive(own->heathBar, false);
        SetActive(own->btn_Shoot, false);
    }
    // The wait runs on game time, so it has to finish before the time scale becomes 0. In the
    // opposite order it would not end.
    co_await WaitSeconds(2.5f);
    MutableTime().SetTimeScale(0);
    // A rule that holds every frame starts one of these while none is waiting: the first
    // stops time and opens the dialog; the next one then waits on frozen time, and no more
    // pile up behind it.
    GameObject* target = GetWorld().FindWithTag("MainCamera2");
    GameDialogs* dialogs = target ? target->GetComponent<GameDialogs>() : nullptr;
    if (!dialogs) {
        LOG_WARN("TimeController on '%s': no object tagged 'MainCamera2' carries GameDialogs; the level "
                 "cannot end",
                 Object().Path().c_str());
        co_return;
    }
    if (success)
        dialogs->Dia_Success();
    else
        dialogs->Dia_Failed(statement);
}

VELMORA_REGISTER_COMPONENT(TimeController)

} // namespace game
