/*
 * Starts a mission from its number and shows how far its scene has loaded. LoadLevel fills the
 * PlayerPref values and starts LoadAsync, which keeps the load's handle in async; Update then
 * reads that handle each frame and moves the slider found through PlayerPref::Menu_Loading. The
 * handle and is_open_scene are what tie the routine to Update.
 */
#include "menus/Loading.h"

#include <optional>
#include <string>

#include "level/AllMissionInfo.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/ui/selectable.h"
#include "state/GameServices.h"
#include "state/PlayerPref.h"

namespace game {

using namespace platform;

void Loading::Describe(TypeBuilder<Loading>& t) {
    t.Field("info", &Loading::info)
        .Field("LoadingSliders", &Loading::LoadingSliders)
        .Field("is_open_scene", &Loading::is_open_scene)
        .Method("LoadLevel", &Loading::LoadLevel)
        .Method("LoadAsync", &Loading::LoadAsync);
}

void Loading::LoadLevel(int32_t levelname) {
    PlayerPref::MissionNo = levelname;
    // Mission 3 uses entry 2. Zero and negative numbers become SIZE_MAX, which fails the size test
    // below, so they get an empty reference instead of a wrapped index; the load still goes ahead.
    const size_t entry = levelname >= 1 ? static_cast<size_t>(levelname - 1) : SIZE_MAX;
    PlayerPref::Menu_Loading = entry < LoadingSliders.size() ? LoadingSliders[entry] : ObjectRef();
    if (!PlayerPref::Menu_Loading)
        LOG_WARN("Loading on '%s': mission %d has no slider in LoadingSliders (%zu); the load shows no progress",
                 Object().Path().c_str(), levelname, LoadingSliders.size());
    RecordMission(levelname);
    SetActive(PlayerPref::Menu_Loading, true);
    is_open_scene = true;
    StartRoutine(LoadAsync(levelname), "LoadAsync");
    PlayerPref::IsComeFromMenu = true;
}

void Loading::RecordMission(int32_t mission) {
    // Both early returns leave MissionTask and TotalEnemy as they were, and LoadLevel carries on
    // with the load.
    GameObject* holder = Required(info, *this, "info");
    if (!holder) return;
    const AllMissionInfo* tables = holder->GetComponent<AllMissionInfo>();
    if (!tables) {
        SetUpFault(*this, "info", "carries no AllMissionInfo; the task and enemy total are kept");
        return;
    }
    // A mission outside the tables gets an empty task (one line says so) and keeps the enemy total.
    PlayerPref::MissionTask = tables->Entry(tables->MissionTask, "MissionTask", mission);
    if (std::optional<int32_t> kills = tables->KillsIn(mission)) PlayerPref::TotalEnemy = *kills;
}

Routine Loading::LoadAsync(int32_t index) {
    SceneManager* scenes = GetWorld().Service<SceneManager>();
    if (!scenes) {
        LOG_ERROR("Loading on '%s': this run has no scene manager; scene %d is not loaded", Object().Path().c_str(),
                  index);
        co_return;
    }
    async = scenes->LoadSceneAsync(index);
    co_await WaitUntil([this, scenes] { return scenes->IsDone(async); });
}

void Loading::Update() {
    if (!is_open_scene) return;
    GameObject* o = PlayerPref::Menu_Loading.Get();
    Slider* slider = o ? o->GetComponent<Slider>() : nullptr;
    SceneManager* scenes = GetWorld().Service<SceneManager>();
    // Until LoadAsync has stored a handle, or when the mission has no slider, there is nothing to
    // report and no slider is moved.
    if (slider && scenes && async) slider->SetValue(scenes->Progress(async));
}

VELMORA_REGISTER_COMPONENT(Loading)

} // namespace game
