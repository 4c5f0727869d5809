#pragma once
// The numbered level list: level buttons unlocked one after another by the
// stored progress "LevelOpen" (which winning a level raises). Unlocked buttons
// become clickable and lose their lock icon; a click shows the loading overlay
// and loads the level, either at once (button1 ... button14) or through the
// overlay's loadingbar (button(num), which records the level in levelNum).
//
// The scene provides levels (in order; each with a Button, an Image and its lock
// icon as first child), loading, and an AudioSource on this object for bsound.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/reflect/asset_ref.h"
#include "platform/services/native_bridge.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class LevelSelection1 : public platform::Component {
public:
    // ---- designer fields ----
    std::vector<platform::ObjectRef> levels; // the level buttons in order
    platform::ObjectRef loading;             // loading overlay
    platform::SoundClip bsound;              // click sound, played on any tap that hits an object

    // ---- working state ----
    int32_t levelOpen = 0;        // buttons unlocked, counted from the first (read at creation)
    platform::ObjectRef lockicon; // the lock icon last hidden
    bool check = false;           // the last ray cast hit something
    platform::ObjectRef hit;      // what it hit

    // ---- game-wide value ----
    static int32_t levelNum;      // the level chosen through button(num); read by loadingbar

    static void Describe(platform::TypeBuilder<LevelSelection1>& t);

    void Awake() override;
    void Start() override;
    void Update() override;

    // ---- handlers of the on-screen buttons ----
    /// Records level `num` for the overlay's loadingbar and shows the overlay; loads nothing itself.
    void button(int32_t num);
    /// buttonN loads build index N + 3 (level N + 1) at once.
    void button1();
    void button2();
    void button3();
    void button4();
    void button5();
    void button6();
    void button7();
    void button8();
    void button9();
    void button10();
    void button11();
    void button12();
    void button13();
    void button14();
    /// Loads the scene before this one.
    void backbuttton(); // name bound by scenes; keep spelling

private:
    void LoadAt(int element);

    platform::NativeObject exitDialog_;
};

} // namespace game
