/*
 * Runs a level's result and pause dialogs, its briefing, and the player's change between three
 * characters. A dialog raises the pause flag shared through TimeController, shows itself over the
 * common background and hides whatever `fighter` refers to. In the briefing skip1 brings in the
 * second dialogue, skip2 grows the mission panel and ends in enableMission, and Play closes the
 * panel and starts spawners, camera and timer. A change of character rewrites `fighter`, so later
 * dialogs act on the new one, and points the stick and camera at it.
 */
#include "level/GameDialogs.h"

#include <cstdint>
#include <limits>
#include <utility>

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
#include "platform/ui/image.h"
#include "state/GameServices.h"
#include "state/WorldTap.h"
#include "state/StoredKeys.h"

namespace game {

using namespace platform;

namespace {

// The spawners are built on top of the level flow, so they are found by their registered name.
Component* SpawnerOn(const GameObject& manager, const char* typeName) {
    // An unregistered type name and a manager without the component both give nullptr, so callers
    // can treat either as a level that has no such spawner.
    const ComponentType* type = FindComponentType(typeName);
    return type ? manager.GetComponent(*type) : nullptr;
}

// Sets an object field of a component known only by its registered name (the spawners and the
// movement stick are built on top of the level flow). False when the object has no such component.
bool SetObjectField(const GameObject& on, const char* typeName, const char* fieldName, ObjectRef value) {
    const ComponentType* type = FindComponentType(typeName);
    Component* c = type ? on.GetComponent(*type) : nullptr;
    const FieldInfo* field = c ? FindField(*type, fieldName) : nullptr;
    // The field has to be a single object reference before Ref writes to it as one. A missing
    // field, another kind or an array gives false, just as a missing component does, and nothing
    // is written.
    if (!field || field->kind != FieldKind::Object || field->isArray) return false;
    field->Ref<ObjectRef>(*c) = value;
    return true;
}

constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};

} // namespace

// Callers that go by text depend on these names: skip2's tween ends by calling "enableMission", so
// renaming an entry breaks such a caller without any compile error.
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
        .Method("Play", &GameDialogs::Play)
        .Method("TransfarmSimple", &GameDialogs::TransfarmSimple)
        .Method("TransfarmWBoy", &GameDialogs::TransfarmWBoy)
        .Method("TransfarmWolf", &GameDialogs::TransfarmWolf)
        .Method("Transfarm", &GameDialogs::Transfarm);
}

void GameDialogs::Start() {
    // Dia_Paused stops the clock, and Btn_Restart and Btn_Main load a scene without setting it
    // going themselves, so the level sets it to normal speed as it starts.
    MutableTime().SetTimeScale(1);
    // Requested this early so that an advertisement has time to load before a dialog asks to show
    // it. The service is optional, and a world without one simply shows none.
    if (AdRequester* ads = GetWorld().Service<AdRequester>()) ads->RequestInterstitial();
    // In Transfarm's cycle 1 stands for the simple boy, 2 for the wolf boy and 3 for the wolf.
    transfarmCount = 1;
}

void GameDialogs::Update() {
    // The object tagged "MainCamera2" can carry a GameDialogs too, as Become expects. The tag test
    // leaves the keys to one of them; otherwise a single Escape could open the pause dialog in one
    // and close it again in the other.
    if (Input().Platform() != PlatformKind::Android && Object().CompareTag("MainCamera")) DesktopKeys();
    if (!Input().PointerDown()) return;
    Camera* cam = Cam.Get();
    if (!cam) {
        SetUpFault(*this, "Cam", "is not set; in-world buttons cannot be tapped");
        return;
    }
    GameObject* tapped = TappedObject(GetWorld(), *cam);
    if (!tapped) return;
    hit = tapped;
    // Every comparison is made, in this order, as the buttons' objects may share a name.
    InWorldButton(tapped->Name());
}

// The keyboard and controller in a level (beside the phone's back key, which the
// timer handles): Escape or Start opens the pause dialog and closes it again;
// while nothing is open the arrow keys move the player.
void GameDialogs::DesktopKeys() {
    GameObject* pausedDialog = paused.Get();
    GameObject* background = allBG.Get();
    const bool pauseOpen = pausedDialog && pausedDialog->ActiveSelf();
    // The result dialogs share the background with the pause dialog, so a background that is up
    // without the pause dialog means a result is showing. Escape then does nothing, and the arrows
    // do not move the player.
    const bool otherOpen = !pauseOpen && background && background->ActiveSelf();
    if (Input().GetKeyDown(Key::Escape) || Input().GetKeyDown(Key::Pause)) {
        if (pauseOpen)
            Btn_Resume();
        else if (!otherOpen && paused)
            Pause();
        // pauseOpen was read before the dialog changed, so carrying on would let the arrows move
        // the player in the very frame that opens the pause.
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
        // The volume is a static, not part of the scene, so the silence Dia_Success sets is lifted
        // here before the level is loaded again.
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

// Works on the fields of the GameDialogs found on the main camera, not on its own, so a tap
// handled by another instance still starts the level through that one. Unlike Play it leaves the
// spawners, the health bar and the stick as they are.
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
    // The camera follows the character's third child, index 2, and not its root. Without a
    // character or that child an empty reference is sent.
    Transform* target = f ? f->GetTransform().GetChild(2) : nullptr;
    SendMessageUpwards(*main, "SetTar", target ? Value(ObjectRef(&target->Owner())) : Value(ObjectRef()));
    if (auto* timer = main->GetComponent<TimeController>()) timer->SetEnabled(true);
}

// A missing store costs only the reward and the unlocked level: the dialog still opens, because
// each store access is guarded on its own.
void GameDialogs::Dia_Success() {
    ShowAdd();
    AudioListener::volume = 0;
    TimeController::isGamePaused = true;
    Store* store = GameStore(GetWorld());
    if (store) {
        // The reward saturates rather than wrapping to a negative balance.
        int32_t cash = Read(*store, keys::myCash);
        // The limit is compared before adding, since signed overflow is undefined and could not be
        // detected afterwards. Cash of 250 becomes 350, while 2147483600 is above 2147483547 and
        // becomes 2147483647.
        int32_t paid = cash > std::numeric_limits<int32_t>::max() - 100 ? std::numeric_limits<int32_t>::max()
                                                                         : cash + 100;
        Write(*store, keys::myCash, paid);
    }
    SetActive(success, true);
    SetActive(allBG, true);
    DisableVehControls(false);
    if (!store) return;
    // The stored level only rises. Finishing scene 5 gives 4, which replaces a stored 3 but leaves
    // a stored 9 alone, so replaying an early level locks nothing again.
    int32_t reached = CurrentSceneIndex(GetWorld()) - 1;
    if (Read(*store, keys::LevelOpen) < reached) Write(*store, keys::LevelOpen, reached);
    LOG_INFO("LevelOpen..... = %d", Read(*store, keys::LevelOpen));
}

void GameDialogs::Dia_Failed(std::string statement) {
    ShowAdd();
    TimeController::isGamePaused = true;
    GameObject* dialog = Required(failed, *this, "failed");
    // The statement goes into the dialog's first child, so the order of the children matters. If
    // there is none the fault is reported and the dialog opens all the same, without the reason.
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

// Unlike the other three result dialogs this one does not go through ShowAdd, so it asks for no
// advertisement and leaves the pause button as it is.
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
    // Asks for the advertisement directly instead of calling ShowAdd, which also hides the pause
    // button: Btn_Resume does not bring that button back, so the player could pause only once.
    if (AdRequester* ads = GetWorld().Service<AdRequester>()) ads->ShowInterstitial();
    Dia_Paused(true);
}

void GameDialogs::Btn_Resume() {
    // Has to come before the two resets. In the opposite order the dialog would close and leave
    // the game frozen.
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
    // Done even without an advertisement service, so a finished level cannot be paused by this
    // button on top of its result.
    SetActive(btn_Paused, false);
}

// The argument is the state to set, not a request to disable: false hides the current character
// and true shows it. That is why Dia_Paused passes the opposite of its own argument.
void GameDialogs::DisableVehControls(bool a) { SetActive(fighter, a); }

// The two slides overlap: the first dialogue leaves over 1.5 seconds, and the second sets off
// after 0.8 and settles at 2.3. Each is checked separately, so one missing reference does not hold
// back the other.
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
    // The delay of 1.8 seconds outlasts the 1.5 second slide above. The panel then grows for 0.5,
    // so enableMission is called about 2.3 seconds after the skip. The callback is addressed to
    // this object, not to the panel being scaled.
    if (Required(MD, *this, "MD"))
        Tween::ScaleTo(MD, {.x = 1.0f, .y = 1.0f, .time = 0.5f, .delay = 1.8f, .easing = Ease::Spring,
                            .onComplete = "enableMission", .onCompleteTarget = ObjectRef(&Object())});
}

Routine GameDialogs::enableMission() {
    co_await WaitSeconds(0);
    GameObject* panel = Required(MD, *this, "MD");
    // Missions is enabled from the end of the panel's tween, so the briefing text starts once the
    // panel has its full size. The search covers the panel's children, so the component need not
    // sit on the panel itself.
    Missions* missions = panel ? panel->GetComponentInChildren<Missions>(true) : nullptr;
    if (missions)
        missions->SetEnabled(true);
    else if (panel)
        SetUpFault(*this, "MD", "carries no Missions in its hierarchy; the briefing shows no text");
}

// Starts the level proper once the briefing is over. Missing references cost only their own part:
// without a manager no spawner starts, and without Cam there is no camera target or timer, but the
// character, the health bar and the stick still appear.
void GameDialogs::Play() {
    if (GameObject* v = video.Get()) GetWorld().Destroy(v);
    // Levels without waves have no spawners on their manager; the spawners start when first enabled.
    if (GameObject* manager = Required(gameManager, *this, "gameManager")) {
        // A missing EnemySpawner is accepted in silence, while a missing PlayerSpawner is reported
        // below, because only a survival level asks for one.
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

// ---------------------------------------------------------------------------
// Character transformation

ObjectRef& GameDialogs::ShapeObject(Shape shape) {
    switch (shape) {
    case Shape::Simple: return simpleBoy;
    case Shape::WBoy: return wolfBoy;
    // Wolf leaves the switch for the final return, which also answers a value outside the enum.
    // With no default case, a compiler can warn when a new shape is not handled.
    case Shape::Wolf: break;
    }
    return wolf;
}

const char* GameDialogs::ShapeField(Shape shape) const {
    switch (shape) {
    case Shape::Simple: return "simpleBoy";
    case Shape::WBoy: return "wolfBoy";
    case Shape::Wolf: break;
    }
    return "wolf";
}

// Moves the new character to where the old one stands and turns it the same way; if either is
// missing, neither is touched. It shows and hides nothing, so callers are free to switch the old
// character off first.
void GameDialogs::PlaceFrom(Shape shape, Shape from) {
    GameObject* to = Required(ShapeObject(shape), *this, ShapeField(shape));
    GameObject* old = Required(ShapeObject(from), *this, ShapeField(from));
    if (!to || !old) return;
    // A copy, so lowering it does not move the old character. A wolf at height 12 puts a boy at 7,
    // while a change between the two boys keeps the height.
    Vec3 p = old->GetTransform().Position();
    // The wolf's body stands higher than the boys' roots: a boy taking its place comes down.
    if (from == Shape::Wolf && shape != Shape::Wolf) p.y -= 5.0f;
    to->GetTransform().SetPositionAndRotation(p, old->GetTransform().Rotation());
}

// Points everything that follows the player at one character: the dialogs, the stick, the camera
// and the portrait. Placing the character and switching the others off is left to the callers.
void GameDialogs::Become(Shape shape) {
    ObjectRef who = ShapeObject(shape);
    GameObject* character = Required(who, *this, ShapeField(shape));
    fighter = who;
    // The dialogs that routines and goals reach by "MainCamera2" show and hide the same character.
    if (GameObject* relay = GetWorld().FindWithTag("MainCamera2"))
        if (GameDialogs* other = relay->GetComponent<GameDialogs>(); other && other != this) other->fighter = who;
    // Written through the registered field name, so the stick drives the new character from now
    // on. A failure is reported, but the camera and the portrait are still changed.
    if (!SetObjectField(Object(), "MovementStick", "person", who))
        SetUpFault(*this, "MovementStick", "is not beside the dialogs; the stick keeps moving the old character");

    Transform* target = character ? character->GetTransform().GetChild(2) : nullptr;
    if (character && !target)
        GetWorld().Faults().Report(*this, ShapeField(shape), "has no third child for the camera to follow", "target");
    // The message goes out even when the target is missing, and then carries an empty reference.
    if (GameObject* main = GetWorld().FindWithTag("MainCamera"))
        SendMessageUpwards(*main, "SetTar", target ? Value(ObjectRef(&target->Owner())) : Value(ObjectRef()));

    const Sprite& portrait = shape == Shape::Simple ? simpleImage : shape == Shape::WBoy ? wBoyImage : wolfImage;
    if (GameObject* f = Required(face, *this, "face")) {
        if (Image* image = f->GetComponent<Image>())
            image->SetSprite(portrait);
        else
            SetUpFault(*this, "face", "carries no Image for the portrait");
    }
}

void GameDialogs::ShowControls(Shape shape, bool hideBoth) {
    SetActive(simpleBoyControlls, shape == Shape::Simple);
    SetActive(wolfBoyControlls, shape == Shape::WBoy);
    // With hideBoth false, a change to either boy leaves the wolf's controls untouched. Transfarm
    // uses this for its two-boy cycle, in which the wolf has no part.
    if (hideBoth || shape == Shape::Wolf) SetActive(wolfControlls, shape == Shape::Wolf);
}

// Grey marks the button of the character in use: the simple boy greys the first, the wolf greys
// the second, and the wolf boy leaves both white. Only the colour changes here; the ActiveSelf
// tests in the callers are what turn away a repeated press.
void GameDialogs::TintButtons(Color simple, Color wolfButton) {
    const std::pair<ObjectRef, const char*> buttons[] = {{btn_Simple, "btn_Simple"}, {btn_Wolf, "btn_Wolf"}};
    const Color colors[] = {simple, wolfButton};
    for (int i = 0; i < 2; ++i) {
        GameObject* b = Required(buttons[i].first, *this, buttons[i].second);
        if (!b) continue;
        if (Image* image = b->GetComponent<Image>())
            image->color = colors[i];
        else
            SetUpFault(*this, buttons[i].second, "carries no Image to tint");
    }
}

void GameDialogs::RetargetSpawners(ObjectRef player, bool secondAnimals) {
    // Without a manager nothing can be aimed, and the fault is reported once here instead of for
    // each spawner. The results of SetObjectField below are ignored, since an absent spawner is
    // normal.
    GameObject* manager = Required(gameManager, *this, "gameManager");
    if (!manager) return;
    // Levels without waves carry no spawners; each present one aims at the new character.
    for (const char* type : {"EnemySpawner", "PoliceSpawner", "AnimalSpawner"})
        SetObjectField(*manager, type, "Player", player);
    if (secondAnimals) SetObjectField(*manager, "AnimalSpawner2", "Player", player);
}

void GameDialogs::TransfarmSimple() {
    GameObject* boy = Required(simpleBoy, *this, "simpleBoy");
    // A press for the character already on screen ends here; going on would move it to the place
    // of a hidden one.
    if (!boy || boy->ActiveSelf()) return;
    const GameObject* w = wolf.Get();
    // The old character is worked out from the active flags, so this has to run before the
    // SetActive calls at the end. An active wolf is the source; otherwise the wolf boy is assumed.
    PlaceFrom(Shape::Simple, w && w->ActiveSelf() ? Shape::Wolf : Shape::WBoy);
    TintButtons(kGrey, Color::White());
    RetargetSpawners(simpleBoy, false);
    Become(Shape::Simple);
    ShowControls(Shape::Simple, true);
    // Shown only now that it has been placed and the camera aimed at it, so it does not appear
    // first at the spot where it was last hidden.
    SetActive(simpleBoy, true);
    SetActive(wolfBoy, false);
    SetActive(wolf, false);
}

void GameDialogs::TransfarmWBoy() {
    GameObject* boy = Required(wolfBoy, *this, "wolfBoy");
    if (!boy || boy->ActiveSelf()) return;
    const GameObject* w = wolf.Get();
    // The same order as in TransfarmSimple: read who is active, take over the place, and switch
    // the objects last. Without an active wolf the simple boy is the source.
    PlaceFrom(Shape::WBoy, w && w->ActiveSelf() ? Shape::Wolf : Shape::Simple);
    TintButtons(Color::White(), Color::White());
    ShowControls(Shape::WBoy, true);
    RetargetSpawners(wolfBoy, true);
    Become(Shape::WBoy);
    SetActive(simpleBoy, false);
    SetActive(wolf, false);
    SetActive(wolfBoy, true);
}

void GameDialogs::TransfarmWolf() {
    GameObject* animal = Required(wolf, *this, "wolf");
    if (!animal || animal->ActiveSelf()) return;
    const GameObject* wb = wolfBoy.Get();
    // Here the wolf boy is looked for first, and the simple boy is the fallback. The wolf takes
    // over the height it finds, as PlaceFrom lowers only a boy that replaces the wolf.
    PlaceFrom(Shape::Wolf, wb && wb->ActiveSelf() ? Shape::WBoy : Shape::Simple);
    TintButtons(Color::White(), kGrey);
    RetargetSpawners(wolf, false);
    Become(Shape::Wolf);
    ShowControls(Shape::Wolf, true);
    SetActive(wolf, true);
    SetActive(wolfBoy, false);
    SetActive(simpleBoy, false);
}

// With isWolf the counter runs 1, 2, 3, 1: simple boy to wolf boy, to wolf, and back. Without it
// the counter alternates between 1 and 2. At 3 without isWolf no branch matches and the call
// changes nothing.
void GameDialogs::Transfarm(bool isWolf) {
    // The counter is the buttons' own: the direct operations leave it, so it can
    // disagree with the character on screen, and this cycle goes by the counter.
    const auto become = [this](Shape shape, Shape from) {
        Become(shape);
        PlaceFrom(shape, from);
        SetActive(ShapeObject(shape), true);
    };
    if (isWolf && transfarmCount == 1) {
        transfarmCount = 2;
        // Hiding the old character before become is harmless to the placing: the object still
        // exists, and PlaceFrom reads its position whether or not it is active.
        SetActive(simpleBoy, false);
        SetActive(wolf, false);
        ShowControls(Shape::WBoy, true);
        become(Shape::WBoy, Shape::Simple);
    } else if (isWolf && transfarmCount == 2) {
        transfarmCount = 3;
        become(Shape::Wolf, Shape::WBoy);
        ShowControls(Shape::Wolf, true);
        SetActive(wolfBoy, false);
        SetActive(simpleBoy, false);
    } else if (isWolf && transfarmCount == 3) {
        transfarmCount = 1;
        // The source is the wolf, so PlaceFrom brings the boy down by 5 and the cycle begins again
        // from the simple boy.
        become(Shape::Simple, Shape::Wolf);
        ShowControls(Shape::Simple, true);
        SetActive(wolfBoy, false);
        SetActive(wolf, false);
    } else if (!isWolf && transfarmCount == 1) {
        transfarmCount = 2;
        SetActive(simpleBoy, false);
        ShowControls(Shape::WBoy, false);
        become(Shape::WBoy, Shape::Simple);
    } else if (!isWolf && transfarmCount == 2) {
        transfarmCount = 1;
        become(Shape::Simple, Shape::WBoy);
        ShowControls(Shape::Simple, false);
        SetActive(wolfBoy, false);
    }
}

VELMORA_REGISTER_COMPONENT(GameDialogs)

} // namespace game
