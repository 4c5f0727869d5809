/*
 * Turns a shared kill counter into single kill events and keeps running totals in the store. Start
 * takes the counter's present value as its baseline; Update replays the kills added since through
 * OnEnemyKilled and sums the play time until the level ends. FlushPlayedTime then stores the part
 * of that time not stored before. HeadShot and TimeOverAt are called from outside this cycle.
 */
#include "enemies/LevelGameManager.h"

#include <algorithm>
#include <limits>

#include "level/GameDialogs.h"
#include "level/Target.h"
#include "level/TimeController.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/store/store.h"
#include "state/GameServices.h"
#include "state/PlayerPref.h"
#include "state/StoredKeys.h"

namespace game {

using namespace platform;

namespace {
// Stays at the largest int32_t instead of adding past it, since signed overflow is undefined
// behaviour.
int32_t PlusOne(int32_t v) { return v < std::numeric_limits<int32_t>::max() ? v + 1 : v; }
} // namespace

void LevelGameManager::Describe(TypeBuilder<LevelGameManager>& t) {
    t.Field("target", &LevelGameManager::target)
        .Field("playedSeconds", &LevelGameManager::playedSeconds)
        .Method("OnEnemyKilled", &LevelGameManager::OnEnemyKilled)
        .Method("HeadShot", &LevelGameManager::HeadShot);
}

void LevelGameManager::Start() {
    if (!target) target = GetWorld().FindObjectOfType<Target>();
    // Kills counted before this point are taken as already reported, so they do not reach this
    // level's totals.
    reported_ = TimeController::enemyCounter;
    PlayerPref::KillEnemy = 0;
    int32_t total = PlayerPref::TotalEnemy;
    // Without a preset total the enemies listed in the areas are added up: areas of 4 and 6 give
    // 10.
    if (total <= 0)
        if (Target* areas = target.Get())
            for (const auto& area : areas->GPTargetArea) total += static_cast<int32_t>(area.Enemyies.size());
    if (Store* store = GameStore(GetWorld()); store && PlayerPref::MissionNo > 0 && total > 0)
        WriteInt(*store, KeyOf(keys::EnemiesInMission, PlayerPref::MissionNo), total);
}

void LevelGameManager::Update() {
    const int32_t kills = TimeController::enemyCounter;
    // The counter starts again from 0 when a level restarts: follow it down.
    if (kills < reported_) reported_ = kills;
    // Several kills in one frame are told one by one: a counter going from 3 to 5 makes two calls.
    // The loop stands before the ended_ check, so kills are still counted after the level has
    // ended.
    for (; reported_ < kills; ++reported_) OnEnemyKilled();

    if (ended_) return;
    if (!TimeController::isGamePaused) playedSeconds += Time().DeltaTime();
    // Every outcome dialog stops time: the level is over, its time goes to the statistics.
    if (Time().TimeScale() == 0 || TimeController::isTimeOver) {
        ended_ = true;
        FlushPlayedTime();
    }
}

void LevelGameManager::OnDestroy() { FlushPlayedTime(); }

void LevelGameManager::FlushPlayedTime() {
    // Only the time beyond flushed_ is added, so the call from OnDestroy does not count the level
    // twice: with 90 s played and 90 s flushed, add is 0. flushed_ moves on only after the write,
    // so without a store the time stays owed.
    const float add = playedSeconds - flushed_;
    if (add <= 0) return;
    Store* store = GameStore(GetWorld());
    if (!store) return;
    Write(*store, keys::TotalTimePlayed, Read(*store, keys::TotalTimePlayed) + add);
    flushed_ = playedSeconds;
}

void LevelGameManager::OnEnemyKilled() {
    if (Target* areas = target.Get())
        areas->checkClearArea();
    else
        SetUpFault(*this, "target", "is not set and the scene has no Target; kills do not move the areas on");
    PlayerPref::KillEnemy = PlusOne(PlayerPref::KillEnemy);
    Store* store = GameStore(GetWorld());
    if (!store) return;
    Write(*store, keys::TotalKills, PlusOne(Read(*store, keys::TotalKills)));
    const std::string byWeapon = NamedKey(keys::KillsByWeapon, PlayerPref::CurrentWeaponName);
    WriteInt(*store, byWeapon, PlusOne(ReadInt(*store, byWeapon)));
    if (PlayerPref::MissionNo > 0) {
        const std::string best = KeyOf(keys::KillsInMission, PlayerPref::MissionNo);
        // The stored value only rises: with 12 stored, a run that reaches 9 leaves it at 12.
        if (PlayerPref::KillEnemy > ReadInt(*store, best)) WriteInt(*store, best, PlayerPref::KillEnemy);
    }
}

void LevelGameManager::HeadShot() {
    if (Store* store = GameStore(GetWorld())) Write(*store, keys::TotalHeadShot, PlusOne(Read(*store, keys::TotalHeadShot)));
}

void LevelGameManager::TimeOverAt(Vec3 position) {
    timeOverPosition = position;
    if (TimeController::isTimeOver) return;
    // Set before the dialog is looked up, so a later call only renews timeOverPosition and opens
    // no second dialog. Update also reads this flag as the level's end.
    TimeController::isTimeOver = true;
    GameObject* camera = GetWorld().FindWithTag("MainCamera2");
    if (GameDialogs* dialogs = camera ? camera->GetComponent<GameDialogs>() : nullptr)
        dialogs->Dia_TimesUp();
    else
        SetUpFault(*this, "MainCamera2", "no object tagged 'MainCamera2' carries GameDialogs; the level cannot end");
}

VELMORA_REGISTER_COMPONENT(LevelGameManager)

} // namespace game
