#pragma once
// The quest board's panel and its claims: shows and hides the board, pages
// through its rows, and carries out a claim from a row's "Claim" button (marks
// the quest claimed, adds its medals to the medal total, which counts up on
// screen, and lowers the ready-to-claim count).
//
// The scene provides board (the Quest list) and boardCanvas (the board's own
// Canvas, left disabled while the board is hidden, so the board still starts
// with the scene); the texts and page buttons may be left empty. Bind a claim
// button's calls as ClaimQuest (the button itself as argument), then resetQuest.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
class Canvas;
class GameObject;
}

namespace game {

class Quest;

class QuestMenu : public platform::Component {
public:
    // ---- designer fields ----
    platform::ComponentRef<Quest> board;
    platform::ComponentRef<platform::Canvas> boardCanvas; // enabled while the board shows
    platform::ObjectRef questCountText;  // ready-to-claim count, "00"
    platform::ObjectRef medalText;       // the medal total
    platform::ObjectRef pageText;        // "2 / 17"
    platform::ObjectRef previousPageButton; // hidden on the first page
    platform::ObjectRef nextPageButton;     // hidden on the last page
    int32_t rowsPerPage = 6;             // rows shown at once; the rows are laid out in pages of this size
    float medalCountSeconds = 1.0f;      // real seconds the medal total takes to count up to a new value

    static void Describe(platform::TypeBuilder<QuestMenu>& t);

    void Start() override;

    void ShowBoard();
    void HideBoard();
    void NextPage();
    void PreviousPage();
    /// The claim handler: reads the quest number and the reward from the "No" and
    /// "Price" sliders under `claimButton`.
    void ClaimQuest(platform::GameObject* claimButton);
    /// Shows `total` in medalText (the count-up animation's step).
    void ShowMedals(int32_t total);

private:
    void ShowPage();
    int32_t page_ = 0;
};

} // namespace game
