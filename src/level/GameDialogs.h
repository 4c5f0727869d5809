#pragma once
// Ends a level and drives the dialogs around it: success, failure, time's up,
// game over and pause, their buttons, the in-world buttons tapped through the
// level camera, and the interstitial shown when a dialog opens. Success pays
// the cash reward and records level progress in the store. The same component
// carries the hand-over from the story dialogue and the briefing to play, and
// the character transformation between the plain boy, the wolf boy and the
// wolf (the shape buttons on the level canvas call it).
//
// Sits on the level camera's object, next to TimeController. The scene must
// tag objects so that both "MainCamera" and "MainCamera2" carry a GameDialogs.
#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/reflect/asset_ref.h"

namespace platform {
template <class T> class TypeBuilder;
class Camera;
}

namespace game {

class GameDialogs : public platform::Component {
public:
    // ---- designer fields: dialogs and the play controls ----
    platform::ObjectRef success;
    platform::ObjectRef failed;      // its first child carries the text that receives the statement
    platform::ObjectRef timesup;
    platform::ObjectRef gameover;
    platform::ObjectRef paused;
    platform::ObjectRef allBG;       // background behind every dialog
    platform::ObjectRef btn_Shoot;
    platform::ObjectRef btn_Paused;
    platform::ObjectRef heathBar;    // name bound by scenes; keep spelling
    platform::ObjectRef fighter;     // the character currently played
    platform::ObjectRef loading;     // shown while the next level or a restart loads
    platform::ComponentRef<platform::Camera> Cam;

    // ---- designer fields: hand-over from the briefing to play ----
    platform::ObjectRef gameManager;
    platform::ObjectRef video;
    platform::ObjectRef joyStick;
    platform::ObjectRef MD;
    platform::ObjectRef dailauge1;   // name bound by scenes; keep spelling
    platform::ObjectRef dialauge2;   // name bound by scenes; keep spelling
    bool isServivalMode = false;     // name bound by scenes; keep spelling

    // ---- designer fields: character transformation ----
    platform::ObjectRef simpleBoy, wolfBoy, wolf;
    platform::ObjectRef simpleBoyControlls, wolfBoyControlls, wolfControlls; // keep spelling
    platform::ObjectRef face;
    platform::ObjectRef btn_Simple, btn_Wolf;
    platform::Sprite simpleImage, wBoyImage, wolfImage;

    // ---- working state ----
    platform::ObjectRef hit;         // what the last in-world tap hit
    int32_t transfarmCount = 1;      // keep spelling

    static void Describe(platform::TypeBuilder<GameDialogs>& t);

    void Start() override;
    void Update() override;

    // ---- outcome dialogs ----
    void Dia_Success();
    void Dia_Failed(std::string statement);
    void Dia_TimesUp();
    void Dia_GameOver();
    void Dia_Paused(bool a);
    void Pause();
    void Btn_Resume();
    void Btn_Restart();
    void Btn_Next();
    void Btn_Main();
    void Home();
    void ShowAdd();
    void DisableVehControls(bool a);

    // ---- hand-over from the story dialogue and the briefing to play ----
    /// First story panel's skip: slides it out and the second one in.
    void skip1();
    /// Second story panel's skip: slides it out and scales the briefing MD in.
    void skip2();
    /// Waits one frame, then switches on the first Missions found on MD or under it.
    platform::Routine enableMission();
    /// The briefing's play button: shows the character, the health bar and the stick,
    /// starts the wave spawners and the level timer, and hides the briefing.
    void Play();

    // ---- character transformation ----
    // The new character takes the place and the facing of the one it replaces
    // (5 units lower when it replaces the wolf), becomes `fighter`, the stick's
    // `person` and the spawners' `Player`, and its camera target (third child)
    // goes up from the main camera as "SetTar".
    void TransfarmSimple();
    void TransfarmWBoy();
    void TransfarmWolf();
    /// The shape buttons' cycle by `transfarmCount`: the wolf button goes boy, wolf boy,
    /// wolf, boy; the other toggles boy and wolf boy. It leaves spawners and tints alone.
    void Transfarm(bool isWolf);

private:
    enum class Shape { Simple, WBoy, Wolf };
    void InWorldButton(const std::string& name);
    void DesktopKeys();
    void StartPlayFromMainCamera();
    platform::ObjectRef& ShapeObject(Shape shape);
    const char* ShapeField(Shape shape) const;
    void PlaceFrom(Shape shape, Shape from);
    void Become(Shape shape);
    void ShowControls(Shape shape, bool hideBoth);
    void TintButtons(platform::Color simple, platform::Color wolfButton);
    void RetargetSpawners(platform::ObjectRef player, bool secondAnimals);
};

} // namespace game
