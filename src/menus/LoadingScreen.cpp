/*
 * Fades a full-screen texture in and out by moving fadeCol a little each frame, while OnGUI draws
 * with whatever colour it finds there. Start runs the fade to clear; the fade to opaque is split
 * into a begin and a step so that another component's routine can drive it. Both fades write the
 * same fadeCol and showTex, so only one should run at a time.
 */
#include "menus/LoadingScreen.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/ui/gui.h"

namespace game {

using namespace platform;

namespace {
constexpr Color kOpaque{1, 1, 1, 1};
constexpr Color kClear{0, 0, 0, 0};
constexpr float kFirstFadeDelaySeconds = 1.5f;
// A step covers a share of what is left, so alpha creeps towards its end value and these limits
// finish the fades. With fadeSpeed 1 and frames of 0.02 s, alpha shrinks by 2% a frame and passes
// 0.04 after about 160 frames, or 3.2 s.
constexpr float kClearEnough = 0.04f;
constexpr float kOpaqueEnough = 0.96f;

Color Toward(Color from, Color to, float t) {
    // A long frame or a high fadeSpeed can push t above 1; unclamped, t = 2 would carry alpha from
    // 1 to -1.
    t = std::clamp(t, 0.0f, 1.0f);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}
} // namespace

void LoadingScreen::Describe(TypeBuilder<LoadingScreen>& t) {
    t.Field("image", &LoadingScreen::image)
        .Field("fadeSpeed", &LoadingScreen::fadeSpeed)
        .Field("fadeCol", &LoadingScreen::fadeCol)
        .Field("showTex", &LoadingScreen::showTex)
        .Field("isStart", &LoadingScreen::isStart)
        .Method("FadeToBlack", &LoadingScreen::FadeToBlack)
        .Method("FadeToWhite", &LoadingScreen::FadeToWhite);
}

void LoadingScreen::Start() {
    StopAllRoutines();
    StartRoutine(FadeToWhite(), "FadeToWhite");
}

Routine LoadingScreen::FadeToWhite() {
    fadeCol = kOpaque;
    showTex = true;
    if (isStart) {
        co_await WaitSeconds(kFirstFadeDelaySeconds);
        isStart = false;
    }
    for (;;) {
        fadeCol = Toward(fadeCol, kClear, fadeSpeed * Time().DeltaTime());
        if (fadeCol.a <= kClearEnough) break;
        co_await NextFrame();
    }
    fadeCol = kClear;
    showTex = false;
}

Routine LoadingScreen::FadeToBlack() {
    BeginFadeToBlack();
    while (!StepFadeToBlack()) co_await NextFrame();
}

void LoadingScreen::BeginFadeToBlack() {
    fadeCol = kClear;
    showTex = true;
}

bool LoadingScreen::StepFadeToBlack() {
    fadeCol = Toward(fadeCol, kOpaque, fadeSpeed * Time().DeltaTime());
    if (fadeCol.a < kOpaqueEnough) return false;
    fadeCol = kOpaque; // exactly opaque: LoadSceneButton waits for an alpha of 1
    return true;
}

void LoadingScreen::OnGUI() {
    Gui::SetColor(fadeCol);
    if (showTex) Gui::DrawTexture({0, 0, Gui::ScreenWidth(), Gui::ScreenHeight()}, image);
}

VELMORA_REGISTER_COMPONENT(LoadingScreen)

} // namespace game
