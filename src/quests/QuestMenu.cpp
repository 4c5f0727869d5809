/*
 * Drives the board panel and pays out claims. Paging goes through ShowPage, which brings the page
 * number back into range and switches the board's rows on or off by their position. ClaimQuest
 * takes the quest number and price from the pressed button, checks them and the store's claimed
 * flag, then writes the store and the game-wide totals before it touches the display. The row
 * records are left alone here, so a claim appears in the rows only once the board's resetQuest has
 * run.
 */
#include "quests/QuestMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_registry.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "quests/Quest.h"
#include "state/GameServices.h"
#include "state/PlayerPref.h"
#include "state/StoredKeys.h"

namespace game {

using namespace platform;

void QuestMenu::Describe(TypeBuilder<QuestMenu>& t) {
    // ShowMedals must stay registered under this exact name, because the count-up in ClaimQuest
    // calls it by that string.
    t.Field("board", &QuestMenu::board)
        .Field("boardCanvas", &QuestMenu::boardCanvas)
        .Field("questCountText", &QuestMenu::questCountText)
        .Field("medalText", &QuestMenu::medalText)
        .Field("pageText", &QuestMenu::pageText)
        .Field("previousPageButton", &QuestMenu::previousPageButton)
        .Field("nextPageButton", &QuestMenu::nextPageButton)
        .Field("rowsPerPage", &QuestMenu::rowsPerPage)
        .Field("medalCountSeconds", &QuestMenu::medalCountSeconds)
        .Method("ShowBoard", &QuestMenu::ShowBoard)
        .Method("HideBoard", &QuestMenu::HideBoard)
        .Method("NextPage", &QuestMenu::NextPage)
        .Method("PreviousPage", &QuestMenu::PreviousPage)
        .Method("ClaimQuest", &QuestMenu::ClaimQuest)
        .Method("ShowMedals", &QuestMenu::ShowMedals);
}

namespace {

// Pads to at least two digits: 7 gives "07", while 100 stays "100". The buffer holds the longest
// 32-bit value, 11 characters with its sign, plus the terminator.
std::string TwoDigits(int32_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(n));
    return buf;
}

/// Reads the whole number held by the hidden slider `name` under `button`; false if there is none.
bool CarriedNumber(GameObject& button, const char* name, int32_t& out) {
    // A missing child and a child without a Slider both give false, and `out` is then left
    // unchanged.
    Transform* t = button.GetTransform().Find(name);
    Slider* s = t ? t->Owner().GetComponent<Slider>() : nullptr;
    if (!s) return false;
    // Sliders hold floats, so the value is rounded: 6.9999 becomes 7, where a plain cast would
    // give 6.
    out = static_cast<int32_t>(std::lround(s->GetValue()));
    return true;
}

} // namespace

void QuestMenu::Start() {
    if (rowsPerPage < 1) {
        SetUpFault(*this, "rowsPerPage", "is below 1; the board shows all its rows on one page");
        // With the largest int as page size, ShowPage divides any row count down to page 0, so all
        // the rows share one page.
        rowsPerPage = std::numeric_limits<int32_t>::max();
    }
    if (const Store* store = GameStore(GetWorld())) ShowMedals(Read(*store, keys::TotalMedal));
}

void QuestMenu::ShowBoard() {
    if (Canvas* c = boardCanvas.Get())
        c->SetEnabled(true);
    else
        SetUpFault(*this, "boardCanvas", "is not set; the board cannot be shown");
    // Each opening begins at the first page, whatever page was showing when the board was hidden.
    page_ = 0;
    ShowPage();
    if (const Store* store = GameStore(GetWorld())) ShowMedals(Read(*store, keys::TotalMedal));
}

void QuestMenu::HideBoard() {
    if (Canvas* c = boardCanvas.Get()) c->SetEnabled(false);
}

void QuestMenu::NextPage() {
    // May step past the last page; ShowPage clamps it before use.
    ++page_;
    ShowPage();
}

void QuestMenu::PreviousPage() {
    --page_;
    ShowPage();
}

void QuestMenu::ShowPage() {
    Quest* q = board.Get();
    if (!q) {
        SetUpFault(*this, "board", "is not set; the board's pages cannot be shown");
        return;
    }
    // Keeps the divisions below from dividing by zero, whatever rowsPerPage holds.
    const int32_t per = std::max<int32_t>(1, rowsPerPage);
    const int32_t rows = static_cast<int32_t>(q->quest.size());
    // Rounds up so that a partly filled page counts: 100 rows at 6 a page give 16 full pages and a
    // 17th with rows 96 to 99. No rows still count as one page, which keeps the clamp's upper
    // bound at 0 or more.
    const int32_t pages = std::max<int32_t>(1, rows / per + (rows % per != 0 ? 1 : 0));
    page_ = std::clamp<int32_t>(page_, 0, pages - 1);
    for (int32_t j = 0; j < rows; ++j)
        SetActive(q->quest[static_cast<size_t>(j)], j / per == page_);
    SetActive(previousPageButton, page_ > 0);
    SetActive(nextPageButton, page_ < pages - 1);
    if (pageText.Get()) ShowText(pageText, std::to_string(page_ + 1) + " / " + std::to_string(pages), *this, "pageText");
}

void QuestMenu::ClaimQuest(GameObject* claimButton) {
    if (!claimButton) {
        LOG_WARN("QuestMenu on '%s': ClaimQuest was called without its claim button; nothing is claimed",
                 Object().Path().c_str());
        return;
    }
    // Both numbers must be read before anything is written, so a button lacking one of them leaves
    // the store untouched.
    int32_t no = 0, price = 0;
    if (!CarriedNumber(*claimButton, "No", no) || !CarriedNumber(*claimButton, "Price", price)) {
        LOG_WARN("QuestMenu on '%s': claim button '%s' lacks a 'No' or 'Price' slider child; nothing is claimed",
                 Object().Path().c_str(), claimButton->Path().c_str());
        return;
    }
    // The number becomes part of the store keys below, so one outside the range would write
    // entries that belong to no quest.
    if (no < 0 || no >= Quest::kQuestCount) {
        LOG_WARN("QuestMenu on '%s': claim button '%s' names quest %d, outside 0..99; nothing is claimed",
                 Object().Path().c_str(), claimButton->Path().c_str(), no);
        return;
    }
    Store* store = GameStore(GetWorld());
    if (!store) return;
    // A second tap before the rows were laid out again must not pay twice.
    if (ReadInt(*store, KeyOf(keys::TaskCompleted, no)) != 0) {
        LOG_INFO("QuestMenu: quest %d was already claimed; no medals added", no);
        return;
    }

    const int32_t before = Read(*store, keys::TotalMedal);
    // The sum is taken in 64 bits and capped: 2147483600 plus 100 would overflow an int32_t, and
    // is stored as 2147483647 instead. A negative price counts as 0, so a claim never lowers the
    // total.
    const int64_t sum = int64_t{before} + std::max<int32_t>(price, 0);
    const int32_t after = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
    WriteInt(*store, KeyOf(keys::TaskCompleted, no), 1);
    Write(*store, keys::TotalMedal, after);
    // Replaces the stored progress with the claimed mark, -10, which sorts below every quest with
    // progress of 0 or more.
    WriteInt(*store, KeyOf(keys::TempPercentage, no), Quest::kClaimed);
    PlayerPref::TotalMedal = after;
    // Reached once per quest, since a claimed one has returned above.
    --PlayerPref::TotalQuest;
    if (questCountText.Get()) ShowText(questCountText, TwoDigits(PlayerPref::TotalQuest), *this, "questCountText");

    // The claim is complete at this point; what follows only changes the display.
    if (!medalText.Get()) return;
    if (medalCountSeconds <= 0) {
        ShowMedals(after);
        return;
    }
    // Counted on real time: the menu's count-up must not hold if time was left stopped.
    Tween::Stop(ObjectRef(&Object()));
    // Counts from the stored total before the claim, not from the number on screen: with 100
    // medals and a price of 20 it runs from 100 to 120.
    Tween::ValueTo(ObjectRef(&Object()), {.from = static_cast<float>(before),
                                          .to = static_cast<float>(after),
                                          .integer = true,
                                          .time = medalCountSeconds,
                                          .easing = Ease::EaseOutQuad,
                                          .realTime = true,
                                          .onUpdate = "ShowMedals"});
}

void QuestMenu::ShowMedals(int32_t total) {
    if (medalText.Get()) ShowText(medalText, std::to_string(total), *this, "medalText");
}

VELMORA_REGISTER_COMPONENT(QuestMenu)

} // namespace game
