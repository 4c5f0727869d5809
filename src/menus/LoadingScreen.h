#pragma once
// The fade overlay on the main camera's object: draws `image` over the whole
// screen tinted by fadeCol, fades in from opaque when the scene starts (after
// 1.5 s the first time) and fades to opaque on request, so LoadSceneButton can
// change scenes behind a black screen.
//
// The scene provides image (a black texture for a fade to black) and a
// fadeSpeed above 0: at 0 the fades never finish.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/reflect/asset_ref.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class LoadingScreen : public platform::Component {
public:
    // ---- designer fields ----
    platform::Texture image;  // drawn over the whole screen while showTex is set
    float fadeSpeed = 1.0f;   // share of the remaining way covered per second (lerp rate)

    // ---- working state ----
    platform::Color fadeCol{1, 1, 1, 0}; // the drawing tint; its alpha is the overlay's opacity
    bool showTex = false;                // draw the overlay
    bool isStart = true;                 // the first fade-in waits 1.5 s

    static void Describe(platform::TypeBuilder<LoadingScreen>& t);

    void Start() override;
    void OnGUI() override;

    /// Fades the overlay in to opaque (alpha exactly 1 at the end).
    platform::Routine FadeToBlack();
    /// Fades the overlay out to clear and stops drawing it.
    platform::Routine FadeToWhite();

    /// The steps of FadeToBlack, for a fade run by another component's routine:
    /// BeginFadeToBlack once, then StepFadeToBlack once a frame until it returns true.
    void BeginFadeToBlack();
    bool StepFadeToBlack();
};

} // namespace game
