/*
 * Runs the main menu: Start requests the ads, finds the camera and prepares the phone's exit
 * dialog, and Update turns the back key and taps on scene objects into actions. A tap is resolved
 * to one object through cam, then compared with each button reference. Press gives the grey flash,
 * which ButtonRestore undoes later, and ShowMenu swaps the buttons against the information panel.
 * Play goes through PlayRoutine, which waits before it changes scene.
 */
#include "menus/MainMenuButtonScript.h"

#include "menus/AdNetwork.h"
#include "menus/AdNetworkID_Android.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/services/ad_requester.h"
#include "platform/services/application.h"
#include "platform/services/exit_dialog.h"
#include "platform/services/platform_services.h"
#include "platform/ui/ui_system.h"
#include "state/GameServices.h"
#include "state/WorldTap.h"

namespace game {

using namespace platform;

namespace {
constexpr Color kPressedGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr float kRestoreSeconds = 0.2f;
// Longer than kRestoreSeconds, so the play button is white again at 0.2 s, before the scene
// changes at 0.5 s.
constexpr float kPlayDelaySeconds = 0.5f;

void Tint(ObjectRef button, Color c) {
    GameObject* o = button.Get();
    if (!o) return;
    if (Renderer* r = o->GetComponent<Renderer>()) r->SetColor(c);
}
} // namespace

void MainMenuButtonScript::Describe(TypeBuilder<MainMenuButtonScript>& t) {
    t.Field("playButton", &MainMenuButtonScript::playButton)
        .Field("moreButton", &MainMenuButtonScript::moreButton)
        .Field("feedback", &MainMenuButtonScript::feedback)
        .Field("exitButton", &MainMenuButtonScript::exitButton)
        .Field("infobtun", &MainMenuButtonScript::infobtun)
        .Field("tutorialdlg", &MainMenuButtonScript::tutorialdlg)
        .Field("closetutorialbutn", &MainMenuButtonScript::closetutorialbutn)
        .Field("soundon", &MainMenuButtonScript::soundon)
        .Field("soundoff", &MainMenuButtonScript::soundoff)
        .Method("ButtonRestore", &MainMenuButtonScript::ButtonRestore)
        .Method("PlayRoutine", &MainMenuButtonScript::PlayRoutine);
}

void MainMenuButtonScript::Start() {
    MutableTime().SetTimeScale(1);
    World& w = GetWorld();
    if (AdRequester* ads = w.Service<AdRequester>()) {
        ads->Initialize(AdNetworkID_Android::appId(w));
        ads->RequestBanner(AdNetworkID_Android::AD_MOB_ID(w));
        ads->RequestInterstitial(AdNetworkID_Android::AD_MOB_INTERSTITIAL_ID(w));
    } else {
        LOG_WARN("MainMenuButtonScript on '%s': this run has no ad requester; the menu shows no ads",
                 Object().Path().c_str());
    }
    // The results are not used, so an unset button does not stop the menu. It cannot match a tap
    // either, because Update compares only once it has a tapped object.
    Required(playButton, *this, "playButton");
    Required(moreButton, *this, "moreButton");
    Required(feedback, *this, "feedback");
    Required(exitButton, *this, "exitButton");
    Required(infobtun, *this, "infobtun");
    Required(tutorialdlg, *this, "tutorialdlg");
    Required(closetutorialbutn, *this, "closetutorialbutn");
    Required(soundon, *this, "soundon");
    Required(soundoff, *this, "soundoff");
    cam = Object().GetComponent<Camera>();
    if (!cam) SetUpFault(*this, "cam", "finds no Camera on this object; the menu buttons cannot be tapped");
    if (Input().Platform() != PlatformKind::Android) return;
    if (NativeBridge* bridge = w.Service<NativeBridge>()) {
        exitDialog_ = bridge->CallStatic(PlatformServices::kExitDialogClass, "instance");
        // Created once here so that the back key in Update only has to show it; off Android
        // exitDialog_ stays empty, and Update tests it before use.
        if (exitDialog_) bridge->Call(exitDialog_, "CreateExitDialog");
    }
}

void MainMenuButtonScript::Update() {
    if (Input().Platform() == PlatformKind::Android && Input().GetKeyUp(Key::Escape) && exitDialog_)
        if (NativeBridge* bridge = GetWorld().Service<NativeBridge>()) bridge->Call(exitDialog_, "ShowExitDialog");
    if (Input().Platform() != PlatformKind::Android && Input().GetKeyDown(Key::Escape)) DesktopBack();

    // The keys are dealt with above this point, so they work even without a Camera; only taps need
    // one.
    Camera* c = cam.Get();
    // A tap on any interface element (the quest board over the menu, say) is the interface's alone.
    GameObject* tapped = c ? TappedObject(GetWorld(), *c, LayerMask::kDefault, InterfaceTakes::Elements) : nullptr;
    if (!tapped) return;
    hit = tapped;
    const ObjectRef o = tapped;

    // Every comparison is made, in this order: one object may serve as two buttons.
    if (o == playButton) {
        Press(playButton);
        StartRoutine(PlayRoutine(), "PlayRoutine");
    }
    if (o == moreButton) {
        Press(moreButton);
        AdNetwork::moreAppsLink(GetWorld());
    }
    if (o == feedback) {
        Press(moreButton); // the feedback button flashes its neighbour, as it always has
        AdNetwork::SendFeedbackMail(GetWorld());
    }
    if (o == exitButton) {
        Press(exitButton);
        if (Application* app = GetWorld().Service<Application>()) app->Quit();
    }
    if (o == infobtun) {
        // The restore routine is started on this component, not on infobtun, so hiding the button
        // in ShowMenu does not stop it and the button is white when the menu returns.
        Press(infobtun);
        SetActive(tutorialdlg, true);
        ShowMenu(false);
    }
    if (o == closetutorialbutn) {
        Press(closetutorialbutn);
        SetActive(tutorialdlg, false);
        ShowMenu(true);
    }
    // soundon is the button on view while sound plays: tapping it silences the game and puts
    // soundoff in its place. o still refers to soundon after the swap, so the soundoff test below
    // does not undo it in the same frame.
    if (o == soundon) {
        Press(soundon);
        SetActive(soundoff, true);
        SetActive(soundon, false);
        AudioListener::pause = true;
    }
    if (o == soundoff) {
        Press(soundoff);
        SetActive(soundoff, false);
        SetActive(soundon, true);
        AudioListener::pause = false;
    }
}

// Escape on the desktop: closes the information panel when it is open, else asks
// whether to leave, as the phone's back key does.
void MainMenuButtonScript::DesktopBack() {
    if (GameObject* panel = tutorialdlg.Get(); panel && panel->ActiveSelf()) {
        Press(closetutorialbutn);
        SetActive(tutorialdlg, false);
        ShowMenu(true);
        return;
    }
    if (ExitDialog* dialog = GetWorld().Service<ExitDialog>()) {
        dialog->Create();
        dialog->Show();
    }
}

void MainMenuButtonScript::Press(ObjectRef button) {
    if (!button) return;
    // A second press within 0.2 s does not lengthen the flash: pressed at 0 and 0.1 s, the button
    // turns white at 0.2 s, when the first routine ends.
    Tint(button, kPressedGrey);
    StartRoutine(ButtonRestore(button), "ButtonRestore");
}

// Closing the panel shows both sound buttons, whichever was showing before.
void MainMenuButtonScript::ShowMenu(bool shown) {
    // tutorialdlg is not switched here; callers set it the opposite way themselves.
    SetActive(infobtun, shown);
    SetActive(playButton, shown);
    SetActive(moreButton, shown);
    SetActive(feedback, shown);
    SetActive(exitButton, shown);
    SetActive(soundon, shown);
    SetActive(soundoff, shown);
}

Routine MainMenuButtonScript::ButtonRestore(ObjectRef button) {
    co_await WaitSeconds(kRestoreSeconds);
    // Sets plain white, not a remembered colour, so the buttons need white as their resting
    // colour.
    Tint(button, Color::White());
}

Routine MainMenuButtonScript::PlayRoutine() {
    co_await WaitSeconds(kPlayDelaySeconds);
    // Takes the scene after this one in build order, from index 0 to index 1 for example, so
    // reordering the scenes changes where play leads.
    LoadScene(GetWorld(), CurrentSceneIndex(GetWorld()) + 1);
}

VELMORA_REGISTER_COMPONENT(MainMenuButtonScript)

} // namespace game
