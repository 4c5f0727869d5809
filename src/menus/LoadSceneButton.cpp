/*
 * Loads a scene behind a fade by running two routines side by side on the button. One raises the
 * opacity of the LoadingScreen's fadeCol, the other watches that same colour and loads the scene
 * when its alpha reaches 1. They never call each other; the overlay's colour is their only link,
 * and Start has to find LS before a press can do anything.
 */
#include "menus/LoadSceneButton.h"

#include "menus/LoadingScreen.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/services/application.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void LoadSceneButton::Describe(TypeBuilder<LoadSceneButton>& t) {
    t.Field("SceneID", &LoadSceneButton::SceneID)
        .Field("LS", &LoadSceneButton::LS)
        .Method("StartLoading", &LoadSceneButton::StartLoading)
        .Method("LoadRoutine", &LoadSceneButton::LoadRoutine);
}

void LoadSceneButton::Start() {
    GameObject* main = GetWorld().FindWithTag("MainCamera");
    LS = main ? main->GetComponent<LoadingScreen>() : nullptr;
    if (!LS) SetUpFault(*this, "LS", "finds no LoadingScreen on the object tagged 'MainCamera'; the button cannot fade");
}

void LoadSceneButton::Update() {
    if (!Input().GetKeyDown(Key::F)) return;
    if (Application* app = GetWorld().Service<Application>()) app->ToggleFullScreen();
}

void LoadSceneButton::StartLoading() {
    LoadingScreen* screen = LS.Get();
    if (!screen) {
        SetUpFault(*this, "LS", "is not set; the scene is not loaded");
        return;
    }
    // The overlay's own fade-in may still be running and pulling fadeCol towards clear; left
    // alive, it would work against the fade started here.
    screen->StopAllRoutines();
    StartRoutine(FadeOverlay(), "FadeToBlack");
    StartRoutine(LoadRoutine(), "LoadRoutine");
}

// The overlay's fade to black, run as this button's routine; it looks the overlay up
// each frame, so an overlay destroyed half-way ends the fade instead of the game.
Routine LoadSceneButton::FadeOverlay() {
    LoadingScreen* screen = LS.Get();
    if (!screen) co_return;
    screen->BeginFadeToBlack();
    for (;;) {
        screen = LS.Get();
        if (!screen || screen->StepFadeToBlack()) co_return;
        co_await NextFrame();
    }
}

Routine LoadSceneButton::LoadRoutine() {
    for (;;) {
        LoadingScreen* screen = LS.Get();
        // The exact comparison works because StepFadeToBlack finishes by assigning an alpha of
        // exactly 1 rather than approaching it.
        if (screen && screen->fadeCol.a == 1.0f) {
            LoadScene(GetWorld(), SceneID);
            co_return;
        }
        co_await NextFrame();
    }
}

VELMORA_REGISTER_COMPONENT(LoadSceneButton)

} // namespace game
