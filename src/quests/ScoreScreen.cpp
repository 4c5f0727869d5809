/*
 * Turns the six counters of ScoreMeter into a ranked panel. Start launches positionSlides, which
 * has sortData fill the texts and bars and send each row to its slot, then waits and stops game
 * time. A fixed table ties each side to its counter and designer fields, so one loop serves all
 * six.
 */
#include "quests/ScoreScreen.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/reflect/type_registry.h"
#include "platform/tween/tween.h"
#include "platform/ui/selectable.h"
#include "quests/ScoreMeter.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void ScoreScreen::Describe(TypeBuilder<ScoreScreen>& t) {
    t.Field("Pakistan", &ScoreScreen::Pakistan)
        .Field("China", &ScoreScreen::China)
        .Field("Rusia", &ScoreScreen::Rusia)
        .Field("UK", &ScoreScreen::UK)
        .Field("Srilanka", &ScoreScreen::Srilanka)
        .Field("India", &ScoreScreen::India)
        .Field("PakSlide", &ScoreScreen::PakSlide)
        .Field("ChinaSlide", &ScoreScreen::ChinaSlide)
        .Field("RusiaSlide", &ScoreScreen::RusiaSlide)
        .Field("UKSlide", &ScoreScreen::UKSlide)
        .Field("SrilankaSlide", &ScoreScreen::SrilankaSlide)
        .Field("IndiaSlide", &ScoreScreen::IndiaSlide)
        .Field("PakSlider", &ScoreScreen::PakSlider)
        .Field("ChinaSlider", &ScoreScreen::ChinaSlider)
        .Field("RusiaSlider", &ScoreScreen::RusiaSlider)
        .Field("UKSlider", &ScoreScreen::UKSlider)
        .Field("SrilankaSlider", &ScoreScreen::SrilankaSlider)
        .Field("IndiaSlider", &ScoreScreen::IndiaSlider)
        .Method("sortData", &ScoreScreen::sortData)
        .Method("positionSlides", &ScoreScreen::positionSlides);
}

namespace {

// One side of the ranking: its key, its counter and its three designer fields.
struct Side {
    // Used for the log line only; the fault reports take the field names below.
    const char* key;
    // A pointer, so sortData reads the count as it stands at that moment, not as it was when the
    // table was built.
    const int32_t* score;
    // Pointers to members name a field without naming a screen; sortData applies them to its own
    // instance.
    ObjectRef ScoreScreen::*text;
    ObjectRef ScoreScreen::*slide;
    ObjectRef ScoreScreen::*bar;
    const char* textField;
    const char* slideField;
    const char* barField;
};

// In this order: the order of equal scores, from the bottom slot up.
const std::array<Side, 6> kSides = {{
    {"Pakistan", &ScoreMeter::Pakistan, &ScoreScreen::Pakistan, &ScoreScreen::PakSlide, &ScoreScreen::PakSlider,
     "Pakistan", "PakSlide", "PakSlider"},
    {"China", &ScoreMeter::China, &ScoreScreen::China, &ScoreScreen::ChinaSlide, &ScoreScreen::ChinaSlider, "China",
     "ChinaSlide", "ChinaSlider"},
    {"Rusia", &ScoreMeter::Rusia, &ScoreScreen::Rusia, &ScoreScreen::RusiaSlide, &ScoreScreen::RusiaSlider, "Rusia",
     "RusiaSlide", "RusiaSlider"},
    {"UK", &ScoreMeter::UK, &ScoreScreen::UK, &ScoreScreen::UKSlide, &ScoreScreen::UKSlider, "UK", "UKSlide",
     "UKSlider"},
    {"Srilanka", &ScoreMeter::Srilanka, &ScoreScreen::Srilanka, &ScoreScreen::SrilankaSlide,
     &ScoreScreen::SrilankaSlider, "Srilanka", "SrilankaSlide", "SrilankaSlider"},
    {"India", &ScoreMeter::India, &ScoreScreen::India, &ScoreScreen::IndiaSlide, &ScoreScreen::IndiaSlider, "India",
     "IndiaSlide", "IndiaSlider"},
}};

} // namespace

void ScoreScreen::Start() {
    // Slots are handed out from the bottom again; this has to precede the routine, whose sortData
    // relies on it.
    counter = 1;
    StartRoutine(positionSlides(), "positionSlides");
}

Routine ScoreScreen::positionSlides() {
    sortData();
    co_await WaitSeconds(kFreezeDelay);
    // Has to come after the wait: that runs on game time, which would no longer advance at scale
    // 0.
    MutableTime().SetTimeScale(0);
}

void ScoreScreen::sortData() {
    struct Entry {
        const Side* side;
        int32_t score;
    };
    std::array<Entry, 6> ranking;
    // Scores are copied first, so the sort and the display work from the same numbers.
    for (size_t i = 0; i < kSides.size(); ++i) ranking[i] = {&kSides[i], *kSides[i].score};
    // Ascending, because slot 1 is the lowest on screen. With Pakistan 3, China 1, Rusia 3, UK 0,
    // Srilanka 0 and India 2 the order is UK, Srilanka, China, India, Pakistan, Rusia, which puts
    // Rusia in slot 6 at y 15. A stable sort is needed to keep ties in table order.
    std::stable_sort(ranking.begin(), ranking.end(), [](const Entry& a, const Entry& b) { return a.score < b.score; });

    for (const Entry& e : ranking) {
        const Side& side = *e.side;
        LOG_INFO("%s: %d", side.key, e.score);
        ShowText(this->*side.text, std::to_string(e.score), *this, side.textField);
        if (GameObject* bar = Required(this->*side.bar, *this, side.barField)) {
            if (Slider* s = bar->GetComponent<Slider>())
                s->SetValue(static_cast<float>(e.score));
            else
                SetUpFault(*this, side.barField, "names an object without a Slider; the score bar stays as it is");
        }
        // Also keeps the kSlotY index within 0 to 5. After a full pass the counter is 7, so
        // another sortData without a new Start refreshes texts and bars only.
        if (counter < 1 || counter > 6) continue; // every slot is taken: the row stays where it is
        if (GameObject* row = Required(this->*side.slide, *this, side.slideField))
            Tween::MoveTo(ObjectRef(row), {.y = kSlotY[counter - 1],
                                           .space = Space::Self,
                                           .speed = kSlideSpeed,
                                           .easing = Ease::EaseOutQuad});
        // Advances even if the row object is missing, so the remaining rows still land at the
        // height of their own rank.
        ++counter;
    }
}

VELMORA_REGISTER_COMPONENT(ScoreScreen)

} // namespace game
