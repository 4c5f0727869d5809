#pragma once
// The ranking panel of the six country sides: when the panel starts it writes
// each side's counter into its row, slides the rows into rank order (highest
// on top; equal scores keep the order Pakistan, China, Rusia, UK, Srilanka,
// India from the bottom up) and four seconds later stops time.
//
// Sits on the panel, which the scene shows by activating it. The scene provides
// for each side a score text, the row object that moves and a score bar.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class ScoreScreen : public platform::Component {
public:
    // ---- designer fields: score texts ----
    platform::ObjectRef Pakistan, China, Rusia, UK, Srilanka, India; // "Rusia": name bound by scenes; keep spelling
    // ---- designer fields: rows, moved to their rank slot ----
    platform::ObjectRef PakSlide, ChinaSlide, RusiaSlide, UKSlide, SrilankaSlide, IndiaSlide;
    // ---- designer fields: score bars (sliders) ----
    platform::ObjectRef PakSlider, ChinaSlider, RusiaSlider, UKSlider, SrilankaSlider, IndiaSlider;

    /// Local y of rank slot p (index p - 1): slot 1 holds the lowest score, slot 6 the highest.
    static constexpr float kSlotY[6] = {-152, -119, -86, -52, -19, 15};
    static constexpr float kSlideSpeed = 35;    // canvas units per second, scaled game time
    static constexpr float kFreezeDelay = 4;    // seconds of game time from the ranking to the freeze

    static void Describe(platform::TypeBuilder<ScoreScreen>& t);

    void Start() override;

    /// Ranks the sides by their counters and moves their rows into place.
    void sortData();
    /// sortData now; four seconds of game time later, time scale 0.
    platform::Routine positionSlides();

private:
    int32_t counter = 1; // next rank slot to fill, counted from the bottom
};

} // namespace game
