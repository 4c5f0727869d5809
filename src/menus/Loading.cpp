#include "menus/Loading.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/ui/selectable.h"
#include "state/GameServices.h"
#include "state/PlayerPref.h"

namespace game {

using namespace platform;

namespace {

// The mission tables come from the briefing's own data holder, read by field name,
// so the loader works with whatever set of tables the scene carries.
template <class V>
const std::vector<V>* TableOf(const GameObject& holder, const char* field, FieldKind kind) {
    const ComponentType* type = FindComponentType("AllMissionInfo");
    if (!type) return nullptr;
    const Component* c = holder.GetComponent(*type);
    const FieldInfo* f = c ? FindField(*type, field) : nullptr;
    if (!f || !f->isArray || f->kind != kind) return nullptr;
    return &f->Ref<std::vector<V>>(*c);
}

} // namespace

void Loading::Describe(TypeBuilder<Loading>& t) {
    t.Field("info", &Loading::info)
        .Field("LoadingSliders", &Loading::LoadingSliders)
        .Field("is_open_scene", &Loading::is_open_scene)
        .Method("LoadLevel", &Loading::LoadLevel)
        .Method("LoadAsync", &Loading::LoadAsync);
}

void Loading::LoadLevel(int32_t levelname) {
    PlayerPref::MissionNo = levelname;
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
    GameObject* holder = Required(info, *this, "info");
    if (!holder) return;
    const auto* tasks = TableOf<std::string>(*holder, "MissionTask", FieldKind::String);
    const auto* kills = TableOf<int32_t>(*holder, "TotalKillInMission", FieldKind::Int);
    if (!tasks || !kills) {
        SetUpFault(*this, "info", "carries no AllMissionInfo with MissionTask and TotalKillInMission");
        return;
    }
    const size_t i = static_cast<size_t>(mission - 1);
    if (mission < 1 || i >= tasks->size() || i >= kills->size()) {
        LOG_WARN("Loading on '%s': mission %d is outside the mission tables (%zu tasks, %zu kill counts); "
                 "the task and enemy total are kept",
                 Object().Path().c_str(), mission, tasks->size(), kills->size());
        return;
    }
    PlayerPref::MissionTask = (*tasks)[i];
    PlayerPref::TotalEnemy = (*kills)[i];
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
    if (slider && scenes && async) slider->SetValue(scenes->Progress(async));
}

VELMORA_REGISTER_COMPONENT(Loading)

} // namespace game
