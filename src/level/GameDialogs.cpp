#include "level/GameDialogs.h"

#include <cstdint>
#include <limits>

#include "level/Missions.h"
#include "level/TimeController.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/engine/desktop_controls.h"
#include "platform/physics/physics.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/camera.h"
#include "platform/services/ad_requester.h"
#include "platform/tween/tween.h"
#include "state/GameServices.h"
#include "state/StoredKeys.h"

namespace game {

using namespace platform;

namespace {

// The spawners are built on top of the level flow, so they are found by their registered name.
Component* SpawnerOn(const GameObject& manager, const char* typeName) {
    const ComponentType* type = FindComponentType(typeName);
    return type ? manager.GetComponent(*type) : nullptr;
}

} // namespace

void GameDialogs::Describe(TypeBuilder<GameDialogs>& t) {
    t.Field("success", &GameDialogs::success)
        .Field("failed", &GameDialogs::failed)
        .Field("timesup", &GameDialogs::timesup)
        .Field("gameover", &GameDialogs::gameover)
        .Field("paused", &GameDialogs::paused)
        .Field("allBG", &GameDialogs::allBG)
        .Field("btn_Shoot", &GameDialogs::btn_Shoot)
        .Field("btn_Paused", &GameDialogs::btn_Paused)
        .Field("heathBar", &GameDialogs::heathBar)
        .Field("fighter", &GameDialogs::fighter)
        .Field("loading", &GameDialogs::loading)
        .Field("Cam", &GameDialogs::Cam)
        .Field("gameManager", &GameDialogs::gameManager)
        .Field("video", &GameDialogs::video)
        .Field("joyStick", &GameDialogs::joyStick)
        .Field("MD", &GameDialogs::MD)
        .Field("dailauge1", &GameDialogs::dailauge1)
        .Field("dialauge2", &GameDialogs::dialauge2)
        .Field("isServivalMode", &GameDialogs::isServivalMode)
        .Field("simpleBoy", &GameDialogs::simpleBoy)
        .Field("wolfBoy", &GameDialogs::wolfBoy)
        .Field("wolf", &GameDialogs::wolf)
        .Field("simpleBoyControlls", &GameDialogs::simpleBoyControlls)
        .Field("wolfBoyControlls", &GameDialogs::wolfBoyControlls)
        .Field("wolfControlls", &GameDialogs::wolfControlls)
        .Field("face", &GameDialogs::face)
        .Field("btn_Simple", &GameDialogs::btn_Simple)
        .Field("btn_Wolf", &GameDialogs::btn_Wolf)
        .Field("simpleImage", &GameDialogs::simpleImage)
        .Field("wBoyImage", &GameDialogs::wBoyImage)
        .Field("wolfImage", &GameDialogs::wolfImage)
        .Method("Dia_Success", &GameDialogs::Dia_Success)
        .Method("Dia_Failed", &GameDialogs::Dia_Failed)
        .Method("Dia_TimesUp", &GameDialogs::Dia_TimesUp)
        .Method("Dia_GameOver", &GameDialogs::Dia_GameOver)
        .Method("Dia_Paused", &GameDialogs::Dia_Paused)
        .Method("Pause", &GameDialogs::Pause)
        .Method("Btn_Resume", &GameDialogs::Btn_Resume)
        .Method("Btn_Restart", &GameDialogs::Btn_Restart)
        .Method("Btn_Next", &GameDialogs::Btn_Next)
        .Method("Btn_Main", &GameDialogs::Btn_Main)
        .Method("Home", &GameDialogs::Home)
        .Method("ShowAdd", &GameDialogs::ShowAdd)
        .Method("DisableVehControls", &GameDialogs::DisableVehControls)
        .Method("skip1", &GameDialogs::skip1)
        .Method("skip2", &GameDialogs::skip2)
        .Method("enableMission", &GameDialogs::enableMission)
        .Method("Play", &GameDialogs::Play);
}

void GameDialogs::Start() {
    MutableTime().SetTimeScale(1);
    if (AdRequester* ads = GetWorld().Service<AdRequester>()) ads->RequestInterstitial();
    transfarmCount = 1;
}

void GameDialogs::Update() {
    if (Input().Platform() != PlatformKind::Android && Object().CompareTag("MainCamera")) DesktopKeys();
    if (!Input().PointerDown()) return;
    Camera* cam = Cam.Get();
    if (!cam) {
        SetUpFault(*this, "Cam", "is not set; in-world buttons cannot be tapped");
        return;
    }
    Ray ray = cam->ScreenPointToRay(Input().PointerPosition());
    RaycastHit h;
    if (!Raycast(GetWorld(), {.origin = ray.origin, .direction = ray.direction}, h) || !h.object) return;
    hit = h.object;
    // Every comparison is made, in this order, as the buttons' objects may share a name.
    InWorldButton(h.object->Name());
}

// The keyboard and controller in a level (beside the phone's back key, which the
// timer handles): Escape or Start opens the pause dialog and closes it again;
// while nothing is open the arrow keys move the player.
void GameDialogs::DesktopKeys() {
    GameObject* pausedDialog = paused.Get();
    GameObject* background = allBG.Get();
    const bool pauseOpen = pausedDialog && pausedDialog->ActiveSelf();
    const bool otherOpen = !pauseOpen && background && background->ActiveSelf();
    if (Input().GetKeyDown(Key::Escape) || Input().GetKeyDown(Key::Pause)) {
        if (pauseOpen)
            Btn_Resume();
        else if (!otherOpen && paused)
            Pause();
        return;
    }
    if (!pauseOpen && !otherOpen)
        if (DesktopControls* desk = DesktopControls::Of(GetWorld())) desk->ArrowsMoveThePlayer();
}

void GameDialogs::InWorldButton(const std::string& name) {
    World& w = GetWorld();
    if (name == "Button_refill") {
        MutableTime().SetTimeScale(1);
        LOG_INFO("refill");
        TimeController::isGamePaused = false;
    }
    if (name == "Button_resume") {
        Dia_Paused(false);
        TimeController::isGamePaused = false;
        MutableTime().SetTimeScale(1);
        AudioListener::volume = 1;
    }
    if (name == "Button_restart") {
        AudioListener::volume = 1;
        LoadScene(w, CurrentSceneIndex(w));
    }
    if (name == "Button_main") {
        AudioListener::volume = 1;
        LoadScene(w, 0);
    }
    if (name == "Button_next") {
        AudioListener::volume = 1;
        SetActive(loading, true);
        LoadScene(w, NextLevelIndex(w));
    }
    if (name == "Button_Exit") {
        AudioListener::volume = 1;
        MutableTime().SetTimeScale(1);
    }
    if (name == "play") StartPlayFromMainCamera();
    if (name == "home") {
        AudioListener::volume = 1;
        LoadScene(w, 0);
    }
}

void GameDialogs::StartPlayFromMainCamera() {
    GameObject* main = GetWorld().FindWithTag("MainCamera");
    GameDialogs* d = main ? main->GetComponent<GameDialogs>() : nullptr;
    if (!d) {
        SetUpFault(*this, "MainCamera", "(the object tagged so) carries no GameDialogs; play cannot start");
        return;
    }
    SetActive(d->fighter, true);
    AudioListener::volume = 1;
    SetActive(d->MD, false);
    GameObject* f = d->fighter.Get();
    Transform* target = f ? f->GetTransform().GetChild(2) : nullptr;
    SendMessageUpwards(*main, "SetTar", target ? Value(ObjectRef(&target->Owner())) : Value(ObjectRef()));
    if (auto* timer = main->GetComponent<TimeController>()) timer->SetEnabled(true);
}

void GameDialogs::Dia_Success() {
    ShowAdd();
    AudioListener::volume = 0;
    TimeController::isGamePaused = true;
    Store* store = GameStore(GetWorld());
    if (store) {
        // The reward saturates rather than wrapping to a negative balance.
        int32_t cash = Read(*store, keys::myCash);
        int32_t paid = cash > std::numeric_limits<int32_t>::max() - 100 ? std::numeric_limits<int32_t>::max()
                                                                         : cash + 100;
        Write(*store, keys::myCash, paid);
    }
    SetActive(success, true);
    SetActive(allBG, true);
    DisableVehControls(false);
    if (!store) return;
    int32_t reached = CurrentSceneIndex(GetWorld()) - 1;
    if (Read(*store, keys::LevelOpen) < reached) Write(*store, keys::LevelOpen, reached);
    LOG_INFO("LevelOpen..... = %d", Read(*store, keys::LevelOpen));
}

void GameDialogs::Dia_Failed(std::string statement) {
    ShowAdd();
    TimeController::isGamePaused = true;
    GameObject* dialog = Required(failed, *this, "failed");
    Transform* first = dialog ? dialog->GetTransform().GetChild(0) : nullptr;
    if (first)
        ShowText(ObjectRef(&first->Owner()), statement, *this, "failed");
    else if (dialog)
        SetUpFault(*this, "failed", "has no child to carry the failure statement");
    SetActive(failed, true);
    SetActive(allBG, true);
    DisableVehControls(false);
}

void GameDialogs::Dia_TimesUp() {
    ShowAdd();
    TimeController::isGamePaused = true;
    SetActive(timesup, true);
    SetActive(allBG, true);
    DisableVehControls(false);
}

void GameDialogs::Dia_GameOver() {
    TimeController::isGamePaused = true;
    SetActive(gameover, true);
    SetActive(allBG, true);
    DisableVehControls(false);
}

void GameDialogs::Dia_Paused(bool a) {
    // The flag and the frozen clock are set whether the dialog opens or closes;
    // the callers that close it clear both right after.
    TimeController::isGamePaused = true;
    MutableTime().SetTimeScale(0);
    SetActive(paused, a);
    SetActive(allBG, a);
    DisableVehControls(!a);
}

void GameDialogs::Pause() {
    if (AdRequester* ads = GetWorld().Service<AdRequester>()) ads->ShowInterstitial();
    Dia_Paused(true);
}

void GameDialogs::Btn_Resume() {
    Dia_Paused(false);
    TimeController::isGamePaused = false;
    MutableTime().SetTimeScale(1);
}

void GameDialogs::Btn_Restart() {
    LoadScene(GetWorld(), CurrentSceneIndex(GetWorld()));
    SetActive(loading, true);
}

void GameDialogs::Btn_Next() {
    LoadScene(GetWorld(), NextLevelIndex(GetWorld()));
    LOG_INFO("Application");
}

void GameDialogs::Btn_Main() { LoadScene(GetWorld(), 0); }

void GameDialogs::Home() {
    AudioListener::volume = 1;
    LoadScene(GetWorld(), 0);
}

void GameDialogs::ShowAdd() {
    if (AdRequester* ads = GetWorld().Service<AdRequester>()) ads->ShowInterstitial();
    SetActive(btn_Paused, false);
}

void GameDialogs::DisableVehControls(bool a) { SetActive(fighter, a); }

void GameDialogs::skip1() {
    if (Required(dailauge1, *this, "dailauge1"))
        Tween::MoveTo(dailauge1, {.x = -810.0f, .space = Space::Self, .time = 1.5f, .easing = Ease::Linear});
    if (Required(dialauge2, *this, "dialauge2"))
        Tween::MoveTo(dialauge2, {.x = 0.0f, .space = Space::Self, .time = 1.5f, .delay = 0.8f,
                                  .easing = Ease::EaseOutBounce});
}

void GameDialogs::skip2() {
    if (Required(dialauge2, *this, "dialauge2"))
        Tween::MoveTo(dialauge2, {.x = -810.0f, .space = Space::Self, .time = 1.5f, .easing = Ease::Linear});
    if (Required(MD, *this, "MD"))
        Tween::ScaleTo(MD, {.x = 1.0f, .y = 1.0f, .time = 0.5f, .delay = 1.8f, .easing = Ease::Spring,
                            .onComplete = "enableMission", .onCompleteTarget = ObjectRef(&Object())});
}

Routine GameDialogs::enableMission() {
    co_await WaitSeconds(0);
    GameObject* panel = Required(MD, *this, "MD");
    Missions* missions = panel ? panel->GetComponentInChildren<Missions>(true) : nullptr;
    if (missions)
        missions->SetEnabled(true);
    else if (panel)
        SetUpFault(*this, "MD", "carries no Missions in its hierarchy; the briefing shows no text");
}

void GameDialogs::Play() {
    if (GameObject* v = video.Get()) GetWorld().Destroy(v);
    // Levels without waves have no spawners on their manager; the spawners start when first enabled.
    if (GameObject* manager = Required(gameManager, *this, "gameManager")) {
        if (Component* enemies = SpawnerOn(*manager, "EnemySpawner")) enemies->SetEnabled(true);
        if (isServivalMode) {
            if (Component* allies = SpawnerOn(*manager, "PlayerSpawner"))
                allies->SetEnabled(true);
            else
                SetUpFault(*this, "gameManager", "carries no PlayerSpawner for the survival level's allies");
        }
    }
    SetActive(fighter, true);
    AudioListener::volume = 1;
    SetActive(MD, false);
    SetActive(heathBar, true);
    Camera* cam = Cam.Get();
    if (!cam) SetUpFault(*this, "Cam", "is not set; the level timer cannot be switched on");
    GameObject* f = fighter.Get();
    Transform* target = f ? f->GetTransform().GetChild(2) : nullptr;
    if (cam) {
        SendMessageUpwards(cam->Object(), "SetTar", target ? Value(ObjectRef(&target->Owner())) : Value(ObjectRef()));
        if (auto* timer = cam->Object().GetComponent<TimeController>()) timer->SetEnabled(true);
    }
    SetActive(joyStick, true);
}

VELMORA_REGISTER_COMPONENT(GameDialogs)

} // namespace game
