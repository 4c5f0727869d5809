#pragma once
// The vehicle screen: shows one of four vehicle models at a time, steps through
// them with two arrow objects in the scene, locks the models the stored cash
// cannot cover (showing the price), and goes on to the next scene when "Select"
// is tapped on an unlocked model, or back with "Back".
//
// The scene provides the four models (yellow, red, three, four), the arrows
// (left, right), the lock marker and price display (textLocked, prizeObj), two
// 3D texts (prices, totalSCore), and colliders named "Select" and "Back", all
// seen by the camera tagged "MainCamera".
#include <array>
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
class TextMesh;
}

namespace game {

class excavatorselectionscript : public platform::Component { // name bound by scenes; keep spelling
public:
    // ---- designer fields ----
    platform::ObjectRef textLocked; // the "locked" marker
    platform::ObjectRef prizeObj;   // the price display, shown with the lock
    platform::ObjectRef red;        // model 2
    platform::ObjectRef yellow;     // model 1
    platform::ObjectRef left;       // the arrow that steps to the next model
    platform::ObjectRef right;      // the arrow that steps to the previous model
    platform::ObjectRef three;      // model 3
    platform::ObjectRef four;       // model 4
    platform::ComponentRef<platform::TextMesh> prices;     // the price text
    platform::ComponentRef<platform::TextMesh> totalSCore; // the stored cash; name bound by scenes; keep spelling

    // ---- working state ----
    platform::ObjectRef hit;   // what the last tap hit
    int32_t exnumber = 1;      // the model on show, 1..4
    bool isChanged = false;    // not read

    // ---- game-wide values ----
    static bool sel;           // the model on show may be selected
    static int32_t bus;        // number of the model on show, 1..4

    /// Cash needed per model (model 1 is free) and the price text shown while locked.
    static constexpr std::array<int32_t, 4> kPrices = {0, 300, 1000, 2000};
    static constexpr std::array<const char*, 4> kPriceTexts = {" ", "300 $", "1000 $", "2000 $"};

    static void Describe(platform::TypeBuilder<excavatorselectionscript>& t);

    void Start() override;
    void Update() override;

private:
    void CheckLock(int32_t cash);
    void ShowModel();
    void Tapped();
    void SetPrice(const char* text);
};

} // namespace game
