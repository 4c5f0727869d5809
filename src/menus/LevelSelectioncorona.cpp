/*
 * Lets the player pick one of sixteen levels, look at its panel and start it. A level is chosen
 * either by a bound button handler or by tapping a scene object, which Update finds with a ray and
 * passes to Tapped. Both routes end in ShowPanel, which raises the level's static flag, and
 * starting a level means searching those flags. Closing a panel does not lower its flag, so
 * several can be up at once until Awake or Start clears them. Stored progress is read in Awake and
 * turned into enabled buttons in Start, so that order matters.
 */
#include "menus/LevelSelectioncorona.h"

#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/camera.h"
#include "platform/services/platform_services.h"
#include "platform/ui/selectable.h"
#include "state/GameServices.h"
#include "state/WorldTap.h"
#include "state/StoredKeys.h"

namespace game {

using namespace platform;
using C = LevelSelectioncorona;

// One flag per level, shared by all instances and kept across scene loads. Choosing level 2,
// closing it and choosing level 5 leaves both l2 and l5 set.
bool LevelSelectioncorona::l1 = false;
bool LevelSelectioncorona::l2 = false;
bool LevelSelectioncorona::l3 = false;
bool LevelSelectioncorona::l4 = false;
bool LevelSelectioncorona::l5 = false;
bool LevelSelectioncorona::l6 = false;
bool LevelSelectioncorona::l7 = false;
bool LevelSelectioncorona::l8 = false;
bool LevelSelectioncorona::l9 = false;
bool LevelSelectioncorona::l10 = false;
bool LevelSelectioncorona::l11 = false;
bool LevelSelectioncorona::l12 = false;
bool LevelSelectioncorona::l13 = false;
bool LevelSelectioncorona::l14 = false;
bool LevelSelectioncorona::l15 = false;
bool LevelSelectioncorona::l16 = false;

namespace {

// Entry n - 1 belongs to level n in each of these tables. The order must match, and a list shorter
// than its bound still compiles, leaving null pointers at the end.
constexpr ObjectRef C::* kPanels[C::kLevels] = {&C::m1, &C::m2, &C::m3, &C::m4, &C::m5, &C::m6, &C::m7, &C::m8, &C::m9, &C::m10, &C::m11, &C::m12, &C::m13, &C::m14, &C::m15, &C::m16};
// One entry fewer than the panels: level 16 has no button handler and no second panel.
constexpr ObjectRef C::* kSecondPanels[C::kButtons] = {&C::ms1, &C::ms2, &C::ms3, &C::ms4, &C::ms5, &C::ms6, &C::ms7, &C::ms8, &C::ms9, &C::ms10, &C::ms11, &C::ms12, &C::ms13, &C::ms14, &C::ms15};
bool* const kFlags[C::kLevels] = {&C::l1, &C::l2, &C::l3, &C::l4, &C::l5, &C::l6, &C::l7, &C::l8, &C::l9, &C::l10, &C::l11, &C::l12, &C::l13, &C::l14, &C::l15, &C::l16};

// These strings serve twice, as scenes to load and as the object names that LevelNamed recognises,
// so changing one affects both.
constexpr std::string_view kSceneNames[C::kLevels] = {
    "level1", "level2",  "level3",  "level4",  "level5",  "level6",  "level7",  "level8",
    "level9", "level10", "level11", "level12", "level13", "level14", "level15", "level16"};
// Five levels each, which covers the fifteen button levels.
constexpr const char* kStories[3] = {"Story 1", "Story 2", "Story 3"};

} // namespace

void LevelSelectioncorona::Describe(TypeBuilder<LevelSelectioncorona>& t) {
    t.Field("levels", &C::levels)
        .Field("m1", &C::m1)
        .Field("m2", &C::m2)
        .Field("m3", &C::m3)
        .Field("m4", &C::m4)
        .Field("m5", &C::m5)
        .Field("m6", &C::m6)
        .Field("m7", &C::m7)
        .Field("m8", &C::m8)
        .Field("m9", &C::m9)
        .Field("m10", &C::m10)
        .Field("m11", &C::m11)
        .Field("m12", &C::m12)
        .Field("m13", &C::m13)
        .Field("m14", &C::m14)
        .Field("m15", &C::m15)
        .Field("m16", &C::m16)
        .Field("ms1", &C::ms1)
        .Field("ms2", &C::ms2)
        .Field("ms3", &C::ms3)
        .Field("ms4", &C::ms4)
        .Field("ms5", &C::ms5)
        .Field("ms6", &C::ms6)
        .Field("ms7", &C::ms7)
        .Field("ms8", &C::ms8)
        .Field("ms9", &C::ms9)
        .Field("ms10", &C::ms10)
        .Field("ms11", &C::ms11)
        .Field("ms12", &C::ms12)
        .Field("ms13", &C::ms13)
        .Field("ms14", &C::ms14)
        .Field("ms15", &C::ms15)
        .Field("close", &C::close)
        .Field("start", &C::start)
        .Field("lvl", &C::lvl)
        .Field("back", &C::back)
        .Field("loading", &C::loading)
        .Field("check", &C::check)
        .Field("s_booslvl1", &C::s_booslvl1)
        .Field("s_booslvl2", &C::s_booslvl2)
        .Field("s_booslvl3", &C::s_booslvl3)
        .Field("s_booslvl4", &C::s_booslvl4)
        .Field("s_booslvl5", &C::s_booslvl5)
        .Field("zoomlvl1", &C::zoomlvl1)
        .Field("zoomlvl2", &C::zoomlvl2)
        .Field("zoomlvl3", &C::zoomlvl3)
        .Field("zoomlvl4", &C::zoomlvl4)
        .Field("zoomlvl5", &C::zoomlvl5)
        .Field("booslvl1", &C::booslvl1)
        .Field("booslvl2", &C::booslvl2)
        .Field("booslvl3", &C::booslvl3)
        .Field("booslvl4", &C::booslvl4)
        .Field("booslvl5", &C::booslvl5)
        .Method("button1", &C::button1)
        .Method("button2", &C::button2)
        .Method("button3", &C::button3)
        .Method("button4", &C::button4)
        .Method("button5", &C::button5)
        .Method("button6", &C::button6)
        .Method("button7", &C::button7)
        .Method("button8", &C::button8)
        .Method("button9", &C::button9)
        .Method("button10", &C::button10)
        .Method("button11", &C::button11)
        .Method("button12", &C::button12)
        .Method("button13", &C::button13)
        .Method("button14", &C::button14)
        .Method("button15", &C::button15)
        .Method("start_func", &C::start_func)
        .Method("close_func", &C::close_func)
        .Method("Back_btn", &C::Back_btn)
        .Static("l1", &C::l1)
        .Static("l2", &C::l2)
        .Static("l3", &C::l3)
        .Static("l4", &C::l4)
        .Static("l5", &C::l5)
        .Static("l6", &C::l6)
        .Static("l7", &C::l7)
        .Static("l8", &C::l8)
        .Static("l9", &C::l9)
        .Static("l10", &C::l10)
        .Static("l11", &C::l11)
        .Static("l12", &C::l12)
        .Static("l13", &C::l13)
        .Static("l14", &C::l14)
        .Static("l15", &C::l15)
        .Static("l16", &C::l16);
}

// Goes through the pointer table, so a flag added to kFlags is cleared without a change here.
void LevelSelectioncorona::ClearFlags() {
    for (bool* flag : kFlags) *flag = false;
}

void LevelSelectioncorona::Awake() {
    MutableTime().SetTimeScale(1);
    // Done ahead of the store check, so old choices are dropped even in a run without a store.
    ClearFlags();
    Store* store = GameStore(GetWorld());
    if (!store) return;
    // Three parallel arrays of addresses let one loop fill fifteen separate fields. Index i goes
    // with key number i + 1, so s_booslvl1 is read from the first key of its family.
    int32_t* suv[5] = {&s_booslvl1, &s_booslvl2, &s_booslvl3, &s_booslvl4, &s_booslvl5};
    int32_t* zoom[5] = {&zoomlvl1, &zoomlvl2, &zoomlvl3, &zoomlvl4, &zoomlvl5};
    int32_t* boos[5] = {&booslvl1, &booslvl2, &booslvl3, &booslvl4, &booslvl5};
    for (int i = 0; i < 5; ++i) {
        *suv[i] = ReadInt(*store, KeyOf(keys::LevelOpenSuv_lvl, i + 1));
        *zoom[i] = ReadInt(*store, KeyOf(keys::LevelOpenZoom_lvl, i + 1));
        *boos[i] = ReadInt(*store, KeyOf(keys::LevelOpenBoos_lvl, i + 1));
    }
}

void LevelSelectioncorona::Start() {
    MutableTime().SetTimeScale(1);
    // Cleared a second time, which also drops any flag raised between Awake and here.
    ClearFlags();
    // Called for the report alone: the results are not used, and Start carries on when an object
    // is missing.
    Required(close, *this, "close");
    Required(start, *this, "start");
    Required(lvl, *this, "lvl");
    Required(back, *this, "back");
    Required(loading, *this, "loading");
    // Keys 1..4 of each family unlock the second to fifth button of a story; the fifth key
    // is read but unlocks nothing, and the first button of each story is the scene's.
    const int32_t keyOf[C::kButtons] = {0, s_booslvl1, s_booslvl2, s_booslvl3, s_booslvl4,
                                         0, zoomlvl1,   zoomlvl2,   zoomlvl3,   zoomlvl4,
                                         0, booslvl1,   booslvl2,   booslvl3,   booslvl4};
    // The position in keyOf is the position in levels. If zoomlvl1 is 1, e is 6, and levels[6],
    // the second button of the second story, is enabled.
    for (size_t e = 0; e < C::kButtons; ++e) {
        // Only the exact value 1 unlocks; 0 or 2 leaves the button as the scene set it. Multiples
        // of 5 are the first buttons of the stories.
        if (e % 5 == 0 || keyOf[e] != 1) continue;
        // A list that is too short gives null here, so it ends in the same fault report as an
        // empty element or one without a Button.
        GameObject* o = e < levels.size() ? levels[e].Get() : nullptr;
        Button* b = o ? o->GetComponent<Button>() : nullptr;
        if (b)
            b->SetEnabled(true);
        else
            SetUpFault(*this, "levels", "lacks an element with a Button for an unlocked story level");
    }
    // Has to follow the unlocking, because the return would otherwise skip it on other platforms.
    if (Input().Platform() != PlatformKind::Android) return;
    if (NativeBridge* bridge = GetWorld().Service<NativeBridge>()) {
        exitDialog_ = bridge->CallStatic(PlatformServices::kExitDialogClass, "instance");
        if (exitDialog_) bridge->Call(exitDialog_, "CreateExitDialog");
    }
}

void LevelSelectioncorona::Update() {
    // A level left paused at time scale 0 must not stay frozen here.
    MutableTime().SetTimeScale(1);
    // The dialog needs the handle that Start obtained; without it the key does nothing here.
    if (Input().Platform() == PlatformKind::Android && Input().GetKeyUp(Key::Escape) && exitDialog_)
        if (NativeBridge* bridge = GetWorld().Service<NativeBridge>()) bridge->Call(exitDialog_, "ShowExitDialog");

    Camera* cam = Camera::Main(GetWorld());
    // With no main camera nothing is pointed at, so check becomes false and taps are ignored.
    GameObject* pointed = cam ? PointedObject(GetWorld(), *cam, LayerMask::kEverything) : nullptr;
    check = pointed != nullptr;
    hit = pointed;
    // Past this line pointed is known to be non-null, which the dereference below relies on.
    if (!check || !Input().PointerDown()) return;
    Tapped(*pointed);
}

// The tests are independent and not an else chain, so an object that matches several roles
// triggers each of them in this order.
void LevelSelectioncorona::Tapped(GameObject& object) {
    const ObjectRef o = &object;
    if (o == close) {
        LOG_INFO("jjjjjjjjjjj");
        // Passing false leaves the second panels as they are; close_func passes true and hides
        // them too.
        HidePanels(false);
    }
    if (o == start) {
        SetActive(loading, true);
        // The tapped start takes the lowest chosen level (start_func takes the highest).
        for (int n = 1; n <= C::kLevels; ++n)
            if (*kFlags[n - 1]) {
                // With levels 2 and 5 both flagged, this requests level2 and stops, while
                // start_func ends with level5.
                LoadScene(GetWorld(), kSceneNames[n - 1]);
                break;
            }
    }
    // The back object is left out, so it cannot also choose a level if its name happens to match
    // one.
    if (o != back)
        if (int n = LevelNamed(object.Name()); n > 0) ChooseByTap(n);
    // Goes to the fixed build index 1, whereas Back_btn goes to the index just before the current
    // scene.
    if (o == back) LoadScene(GetWorld(), 1);
}

// "level1" ... "level16" give 1 ... 16; any other name gives 0.
int LevelSelectioncorona::LevelNamed(const std::string& name) {
    for (int n = 1; n <= C::kLevels; ++n)
        if (name == kSceneNames[n - 1]) return n;
    // Levels start at 1, so 0 is free to mean no match. Names must match in full: "level1" does
    // not match an object called "level10".
    return 0;
}

// Expects a level from 1 to 16 and does not check it; anything else would index outside the
// tables. A panel that is already open is not hidden first.
void LevelSelectioncorona::ShowPanel(int level) {
    // The level list and the back object give way while a panel is open; HidePanels brings them
    // back.
    SetActive(lvl, false);
    SetActive(back, false);
    SetActive(this->*kPanels[level - 1], true);
    SetActive(close, true);
    SetActive(start, true);
    *kFlags[level - 1] = true;
}

// Expects 1 to 15. Level 16 would read past the end of both the story names and the second panels,
// so it must not be routed through here.
void LevelSelectioncorona::ChooseByButton(int level) {
    // Splits the level into story and place within it: level 8 gives 7 / 5 = 1, "Story 2", and 7 %
    // 5 + 1 = 3.
    LOG_INFO("Level: %s (%d)", kStories[(level - 1) / 5], (level - 1) % 5 + 1);
    ShowPanel(level);
    SetActive(this->*kSecondPanels[level - 1], true);
}

// A tapped level object opens the panel without its second object; it is the only route to level 16.
void LevelSelectioncorona::ChooseByTap(int level) { ShowPanel(level); }

// Hides every panel because no record is kept of which one is open. The flags are left alone, so a
// closed level still counts as chosen.
void LevelSelectioncorona::HidePanels(bool secondPanelsToo) {
    for (auto panel : kPanels) SetActive(this->*panel, false);
    if (secondPanelsToo)
        for (auto panel : kSecondPanels) SetActive(this->*panel, false);
    SetActive(start, false);
    SetActive(close, false);
    SetActive(lvl, true);
    SetActive(back, true);
}

// Handlers without arguments, each fixing its level number, so that every button can be bound by
// name. The number is the level itself, counted from 1, and not a list position.
void LevelSelectioncorona::button1() { ChooseByButton(1); }
void LevelSelectioncorona::button2() { ChooseByButton(2); }
void LevelSelectioncorona::button3() { ChooseByButton(3); }
void LevelSelectioncorona::button4() { ChooseByButton(4); }
void LevelSelectioncorona::button5() { ChooseByButton(5); }
void LevelSelectioncorona::button6() { ChooseByButton(6); }
void LevelSelectioncorona::button7() { ChooseByButton(7); }
void LevelSelectioncorona::button8() { ChooseByButton(8); }
void LevelSelectioncorona::button9() { ChooseByButton(9); }
void LevelSelectioncorona::button10() { ChooseByButton(10); }
void LevelSelectioncorona::button11() { ChooseByButton(11); }
void LevelSelectioncorona::button12() { ChooseByButton(12); }
void LevelSelectioncorona::button13() { ChooseByButton(13); }
void LevelSelectioncorona::button14() { ChooseByButton(14); }
void LevelSelectioncorona::button15() { ChooseByButton(15); }

void LevelSelectioncorona::start_func() {
    SetActive(loading, true);
    // Each request replaces the one before, so the highest chosen level is the one entered.
    for (int n = 1; n <= C::kLevels; ++n)
        if (*kFlags[n - 1]) LoadScene(GetWorld(), kSceneNames[n - 1]);
}

void LevelSelectioncorona::close_func() { HidePanels(true); }

// Relative to the build order: from scene 5 this loads scene 4, so moving scenes in that order
// changes where it leads.
void LevelSelectioncorona::Back_btn() { LoadScene(GetWorld(), CurrentSceneIndex(GetWorld()) - 1); }

VELMORA_REGISTER_COMPONENT(LevelSelectioncorona)

} // namespace game
