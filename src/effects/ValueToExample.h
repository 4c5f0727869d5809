#pragma once
// A pressable score counter: each press adds `bonus` to `score` at once and
// counts the display up to it over a second ("High Score: N"), with a ticking
// sound that stops when the count ends; a new press cuts the running count
// short and counts on from the display's start value. Letting go of the
// pointer gives the object a yellow flash and a wide bounce.
//
// The object needs a collider (the press arrives through the pointer) and a
// renderer for the flash; the scene gives the text element and the sound.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {
template <class T> class TypeBuilder;
class AudioSource;
} // namespace platform

namespace game {

class ValueToExample : public platform::Component {
public:
    // ---- designer fields ----
    int32_t score = 0;
    int32_t bonus = 15;                              // added per press
    platform::ObjectRef scoreDisplay;                // a text element
    platform::ComponentRef<platform::AudioSource> ads; // plays while the value counts

    // ---- working state ----
    platform::Color initialColor;
    platform::Vec3 initialScale;

    static void Describe(platform::TypeBuilder<ValueToExample>& t);

    void Awake() override;
    void OnMouseDown() override;
    void OnMouseUp() override;

    /// The count's step: shows "High Score: " + newScore and keeps the sound going.
    void UpdateScoreDisplay(int32_t newScore);
    /// The count's end: stops the sound.
    void stop_audio();
};

} // namespace game
