/*
 * Turns the pressed flags of three buttons into effect sets. Start finds the clip player on its
 * own object, reports missing references and plays the magic set if no clip is running; Update
 * then polls the flags. The clip player doubles as the busy test: while it plays, a press is
 * cleared without effect. Without a clip player, Update does nothing.
 */
#include "effects/PlayEffects.h"

#include <string>

#include "effects/AnimateLight.h"
#include "effects/MagicBall.h"
#include "effects/ShowcaseButton.h"
#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/particle_system.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

namespace {
constexpr int kEffectParts = 7;
constexpr int kMagicBallPart = 6;
const char* const kPartFields[kEffectParts] = {"effects[0]", "effects[1]", "effects[2]", "effects[3]",
                                               "effects[4]", "effects[5]", "effects[6]"};

bool Pressed(const ComponentRef<ShowcaseButton>& b) { return b && b->pressed; }
void Clear(const ComponentRef<ShowcaseButton>& b) {
    if (b) b->pressed = false;
}
} // namespace

void PlayEffects::Describe(TypeBuilder<PlayEffects>& t) {
    t.Field("effects", &PlayEffects::effects)
        .Field("magicLight", &PlayEffects::magicLight)
        .Field("fireLight", &PlayEffects::fireLight)
        .Field("fire", &PlayEffects::fire)
        .Field("magic", &PlayEffects::magic)
        .Field("ray", &PlayEffects::ray);
}

void PlayEffects::Start() {
    anim_ = Object().GetComponent<Animation>();
    if (!anim_) SetUpFault(*this, "Animation", "finds no clip player on this object; the showcase plays nothing");
    // Covers both a list shorter than seven and an empty entry; the parts that are set still play.
    for (int i = 0; i < kEffectParts; ++i)
        if (i >= static_cast<int>(effects.size()) || !effects[static_cast<size_t>(i)])
            SetUpFault(*this, kPartFields[i], "is not set; that part of its effect set stays dark");
    if (!magicLight) SetUpFault(*this, "magicLight", "is not set; the magic set has no light");
    if (!fireLight) SetUpFault(*this, "fireLight", "is not set; the ray set has no light");
    if (!fire) SetUpFault(*this, "fire", "is not set; the fire set cannot be asked for");
    if (!magic) SetUpFault(*this, "magic", "is not set; the magic set cannot be asked for");
    if (!ray) SetUpFault(*this, "ray", "is not set; the ray set cannot be asked for");
    if (!anim_) return;
    if (!anim_->IsPlaying()) PlayMagic();
    // Drops a magic press made before this point, so it does not ask for the set again after the
    // opening run.
    Clear(magic);
}

void PlayEffects::Update() {
    Animation* a = anim_.Get();
    if (!a) return;
    // When several buttons are pressed in one frame, fire is tried first, then magic, then ray;
    // once a clip is running, the later ones find the player busy.
    if (Pressed(fire)) {
        Clear(fire);
        // The flag is already cleared here, so the press is not kept. Returning leaves the magic
        // and ray flags for the next frame.
        if (a->IsPlaying()) return;
        a->Play("Fire");
        PlayEffect(0);
        PlayEffect(1);
    }
    if (Pressed(magic)) {
        Clear(magic);
        if (a->IsPlaying()) return;
        PlayMagic();
    }
    if (Pressed(ray)) {
        if (!a->IsPlaying()) {
            a->Play("Ray");
            PlayEffect(2);
            PlayEffect(3);
            PlayEffect(4);
            StartLight(fireLight);
        }
        Clear(ray);
    }
}

void PlayEffects::PlayMagic() {
    anim_->Play("Magic");
    StartLight(magicLight);
    PlayEffect(5);
    if (kMagicBallPart < static_cast<int>(effects.size()))
        if (ParticleSystem* part = effects[kMagicBallPart].Get()) {
            // Part 6 serves only to find the ball's object: MagicBall::StartAnimation plays the
            // particle system there itself, so PlayEffect is not called for this index.
            if (MagicBall* ball = part->Object().GetComponent<MagicBall>())
                ball->StartAnimation();
            else
                SetUpFault(*this, kPartFields[kMagicBallPart], "is on an object without a MagicBall; the ball stays put");
        }
}

void PlayEffects::PlayEffect(int index) {
    if (index >= static_cast<int>(effects.size())) return;
    if (ParticleSystem* p = effects[static_cast<size_t>(index)].Get()) p->Play();
}

void PlayEffects::StartLight(ComponentRef<AnimateLight>& light) {
    // The routine is started on the AnimateLight, not on this component.
    if (AnimateLight* l = light.Get()) l->StartRoutine(l->StartAnimating(), "StartAnimating");
}

VELMORA_REGISTER_COMPONENT(PlayEffects)

} // namespace game
