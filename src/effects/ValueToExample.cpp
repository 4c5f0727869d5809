/*
 * Answers pointer press and release with tweens. OnMouseDown starts a value tween that names
 * UpdateScoreDisplay and stop_audio as strings, the names Describe registers, so a rename has to
 * change both places. OnMouseUp restores the look saved in Awake, then starts the flash and the
 * bounce.
 */
#include "effects/ValueToExample.h"

#include <cstdio>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

namespace {
constexpr float kCountSeconds = 1.0f;
constexpr Color kFlash{1, 1, 0.1f, 1};
constexpr float kFlashSeconds = 0.3f;
constexpr float kBounceWidth = 1.5f;
constexpr float kBounceSeconds = 0.5f;
} // namespace

void ValueToExample::Describe(TypeBuilder<ValueToExample>& t) {
    t.Field("score", &ValueToExample::score)
        .Field("bonus", &ValueToExample::bonus)
        .Field("scoreDisplay", &ValueToExample::scoreDisplay)
        .Field("ads", &ValueToExample::ads)
        .Method("UpdateScoreDisplay", &ValueToExample::UpdateScoreDisplay)
        .Method("stop_audio", &ValueToExample::stop_audio);
}

void ValueToExample::Awake() {
    if (const Renderer* r = Object().GetComponent<Renderer>()) initialColor = r->GetColor();
    initialScale = GetTransform().LocalScale();
}

void ValueToExample::OnMouseDown() {
    const ObjectRef self(&Object());
    // Ends a count that is still running, and also a flash or bounce on this object; OnMouseUp
    // puts colour and scale back.
    Tween::Stop(self);
    Tween::ValueTo(self, {.from = static_cast<float>(score), .to = static_cast<float>(score + bonus), .integer = true,
                          .time = kCountSeconds, .onUpdate = "UpdateScoreDisplay", .onComplete = "stop_audio"});
    // Raised at once, not when the count ends, so a press during a count starts from the full
    // earlier total: from 0 with a bonus of 15, the first press counts 0 to 15 and the next 15 to
    // 30.
    score += bonus;
}

void ValueToExample::OnMouseUp() {
    const ObjectRef self(&Object());
    Renderer* r = Object().GetComponent<Renderer>();
    // The From tweens end at the object's current look, so the saved one must be back first;
    // otherwise a bounce cut short by a press would leave its half-way scale as the new end.
    if (r) r->SetColor(initialColor);
    GetTransform().SetLocalScale(initialScale);
    if (r) Tween::ColorFrom(self, {.color = kFlash, .time = kFlashSeconds});
    Tween::ScaleFrom(self, {.x = kBounceWidth, .y = initialScale.y, .z = kBounceWidth, .time = kBounceSeconds});
}

void ValueToExample::UpdateScoreDisplay(int32_t newScore) {
    char text[32];
    std::snprintf(text, sizeof text, "High Score: %d", static_cast<int>(newScore));
    ShowText(scoreDisplay, text, *this, "scoreDisplay");
    // Runs on each step of the count, so the sound is started only when it is not already playing.
    if (AudioSource* a = ads.Get(); a && !a->IsPlaying()) a->Play();
}

void ValueToExample::stop_audio() {
    if (AudioSource* a = ads.Get()) a->Stop();
}

VELMORA_REGISTER_COMPONENT(ValueToExample)

} // namespace game
