#pragma once
// The story level screen: fifteen story levels in three stories of five. A
// level's button opens its information panel with start and close controls;
// start shows the loading overlay and loads the level by name. The second to
// fifth button of each story becomes selectable when its unlock key holds 1.
// Choices come by two routes at once: on-screen buttons wired to the handlers,
// and taps on scene objects (close, start, back, and objects named "level1" ...
// "level16") picked by a ray from the main camera. On a phone the back key
// opens the native exit dialog.
//
// The scene provides levels (15 objects with an on-screen Button), the panels
// m1..m16 and ms1..ms15, close, start, lvl (the grid), back and loading.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/services/native_bridge.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class LevelSelectioncorona : public platform::Component { // name bound by scenes; keep spelling
public:
    static constexpr int kLevels = 16;   // panels and flags: levels 1..16
    static constexpr int kButtons = 15;  // buttons and second panels: levels 1..15

    // ---- designer fields ----
    std::vector<platform::ObjectRef> levels; // the level buttons; code enables elements 1-4, 6-9, 11-14
    platform::ObjectRef m1;
    platform::ObjectRef m2;
    platform::ObjectRef m3;
    platform::ObjectRef m4;
    platform::ObjectRef m5;
    platform::ObjectRef m6;
    platform::ObjectRef m7;
    platform::ObjectRef m8;
    platform::ObjectRef m9;
    platform::ObjectRef m10;
    platform::ObjectRef m11;
    platform::ObjectRef m12;
    platform::ObjectRef m13;
    platform::ObjectRef m14;
    platform::ObjectRef m15;
    platform::ObjectRef m16;
    platform::ObjectRef ms1;
    platform::ObjectRef ms2;
    platform::ObjectRef ms3;
    platform::ObjectRef ms4;
    platform::ObjectRef ms5;
    platform::ObjectRef ms6;
    platform::ObjectRef ms7;
    platform::ObjectRef ms8;
    platform::ObjectRef ms9;
    platform::ObjectRef ms10;
    platform::ObjectRef ms11;
    platform::ObjectRef ms12;
    platform::ObjectRef ms13;
    platform::ObjectRef ms14;
    platform::ObjectRef ms15;
    platform::ObjectRef close;   // close control of the panel
    platform::ObjectRef start;   // start control of the panel
    platform::ObjectRef lvl;     // the grid of level buttons
    platform::ObjectRef back;    // back control of the grid
    platform::ObjectRef loading; // loading overlay

    // ---- working state ----
    bool check = false;          // the last ray cast hit something
    platform::ObjectRef hit;     // what it hit
    // Unlock keys as read at creation (1 unlocks; anything else leaves the button as the scene set it).
    int32_t s_booslvl1 = 0, s_booslvl2 = 0, s_booslvl3 = 0, s_booslvl4 = 0, s_booslvl5 = 0;
    int32_t zoomlvl1 = 0, zoomlvl2 = 0, zoomlvl3 = 0, zoomlvl4 = 0, zoomlvl5 = 0;
    int32_t booslvl1 = 0, booslvl2 = 0, booslvl3 = 0, booslvl4 = 0, booslvl5 = 0;

    // ---- game-wide values: level N was chosen on this visit ----
    static bool l1, l2, l3, l4, l5, l6, l7, l8, l9, l10, l11, l12, l13, l14, l15, l16;

    static void Describe(platform::TypeBuilder<LevelSelectioncorona>& t);

    void Awake() override;
    void Start() override;
    void Update() override;

    // ---- handlers of the on-screen buttons ----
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
    void button15();
    /// Loads the highest-numbered chosen level.
    void start_func();
    void close_func();
    /// Loads the scene before this one.
    void Back_btn();

private:
    void ChooseByButton(int level);
    void ChooseByTap(int level);
    void Tapped(platform::GameObject& object);
    void ShowPanel(int level);
    void HidePanels(bool secondPanelsToo);
    static void ClearFlags();
    static int LevelNamed(const std::string& name);

    platform::NativeObject exitDialog_;
};

} // namespace game
