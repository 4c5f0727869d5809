/*
 * Exercises the canvas interface from the outside: hit testing, drawing scale, buttons with
 * methods bound by name, sliders, image fills and the registered field names. The Ui fixture
 * builds a canvas on which one unit is one pixel, so expected points can be worked out by hand
 * from the bottom-left corner. Input goes through Press, Release and Tap, which run a frame each
 * time; tests that query the layout without a frame call ui.Refresh first. MenuHandler records
 * what buttons call, and the log capture holds the messages for bindings that fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/ui/graphic.h"
#include "platform/ui/gui.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"
#include "support/log_capture.h"

namespace platform {

// What a scene binds buttons to: public methods registered by name.
struct MenuHandler : Component {
    // Each call is kept as name and argument in one string, so comparing the vector checks order,
    // number and converted arguments together.
    std::vector<std::string> calls;
    void Resume() { calls.push_back("Resume"); }
    void LoadLevel(int32_t n) { calls.push_back("LoadLevel " + std::to_string(n)); }
    void Dia_Failed(std::string s) { calls.push_back("Dia_Failed " + s); }
    void Claim(GameObject* o) { calls.push_back(std::string("Claim ") + (o ? o->Name() : "none")); }
    // These strings are what onClickMethods is matched against. The four signatures cover the
    // argument kinds used here: none, number, text and object.
    static void Describe(TypeBuilder<MenuHandler>& t) {
        t.Method("Resume", &MenuHandler::Resume)
            .Method("LoadLevel", &MenuHandler::LoadLevel)
            .Method("Dia_Failed", &MenuHandler::Dia_Failed)
            .Method("Claim", &MenuHandler::Claim);
    }
};
VELMORA_REGISTER_COMPONENT(MenuHandler)

namespace {

struct Ui : ::testing::Test {
    World world;
    UiSystem ui;
    GameObject* canvasObject = nullptr;
    testing_support::LogCapture log;

    void SetUp() override {
        world.Input().SetScreenSize({800, 600});
        ui.Install(world);
        canvasObject = &world.CreateObject("Canvas");
        Canvas& c = canvasObject->AddComponent<Canvas>();
        c.referenceResolution = {800, 600}; // one canvas unit per pixel
    }

    /// An element centred at `centre` (pixels from the bottom-left) of the given size.
    GameObject& Element(const char* name, Vec2 centre, Vec2 size, Transform* parent = nullptr) {
        GameObject& o = world.CreateObject(name, parent ? parent : &canvasObject->GetTransform());
        RectTransform& rt = o.AddComponent<RectTransform>();
        // Anchored to the canvas corner, so anchoredPosition is the centre in screen pixels.
        rt.anchorMin = rt.anchorMax = {0, 0};
        // With a parent the centre is an offset from the parent's centre instead: 150,150 under an
        // element at 400,300 lands at 550,450.
        if (parent) rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
        rt.anchoredPosition = centre;
        rt.sizeDelta = size;
        return o;
    }
    Image& ImageAt(const char* name, Vec2 centre, Vec2 size, Transform* parent = nullptr) {
        return Element(name, centre, size, parent).AddComponent<Image>();
    }
    /// A tap: press and release at one point, one frame each.
    void Press(Vec2 at) {
        // Begins the input frame first, then sets the point and the press, so the world frame
        // below sees both together.
        world.Input().BeginFrame();
        world.Input().SetPointerPosition(at);
        world.Input().PressPointer();
        world.Frame(1 / 60.f);
    }
    void Release(Vec2 at) {
        world.Input().BeginFrame();
        world.Input().SetPointerPosition(at);
        world.Input().ReleasePointer();
        world.Frame(1 / 60.f);
    }
    // Takes two frames, so a button sees the press and the release in separate steps.
    void Tap(Vec2 at) {
        Press(at);
        Release(at);
    }
};

TEST_F(Ui, HitTestTakesTheTopmostEnabledRaycastTarget) {
    Image& back = ImageAt("Back", {400, 300}, {400, 400});
    Image& middle = ImageAt("Middle", {400, 300}, {200, 200});
    Image& front = ImageAt("Front", {400, 300}, {100, 100});
    Image& child = ImageAt("Child", {150, 150}, {20, 20}, &back.GetTransform()); // drawn after Back, before Middle
    // A second canvas with a higher sorting order lies over the first, whatever the creation order.
    GameObject& overlayCanvas = world.CreateObject("Overlay");
    overlayCanvas.AddComponent<Canvas>().sortingOrder = 5;
    GameObject& tag = world.CreateObject("Tag", &overlayCanvas.GetTransform());
    RectTransform& tagRt = tag.AddComponent<RectTransform>();
    tagRt.anchoredPosition = {-150, -150}; // centred anchors: 250, 150 from the bottom-left, over Back
    tagRt.sizeDelta = {20, 20};
    Image& overlay = tag.AddComponent<Image>();
    // Puts the main canvas at 1, still below the overlay's 5. Later the overlay drops to 0, which
    // reverses the two.
    canvasObject->GetComponent<Canvas>()->sortingOrder = 1;

    // No frame has run, so the layout and drawing order must be built before the first hit test.
    ui.Refresh();
    struct Case {
        const char* what;
        Vec2 at;
        Graphic* want;
    };
    // Back covers 200..600 by 100..500, Middle 300..500 by 200..400 and Front 350..450 by
    // 250..350. The point 400,370 is therefore above Front but still inside Middle.
    const Case open[] = {
        {"centre: the last drawn", {400, 300}, &front},
        {"outside Front", {400, 370}, &middle},
        {"outside Middle", {230, 300}, &back},
        {"nothing there", {20, 580}, nullptr},
        {"higher canvas", {250, 150}, &overlay},
        {"a child over its parent", {550, 450}, &child},
    };
    for (const Case& c : open) EXPECT_EQ(ui.HitTest(c.at), c.want) << c.what;

    // No Refresh follows this change or the next two, so a hit test has to look at the raycast
    // flag, the enabled state and the active state as they are now, not as they were at the last
    // Refresh.
    front.raycastTarget = false;
    EXPECT_EQ(ui.HitTest({400, 300}), &middle) << "a non-target lets the press through";
    middle.SetEnabled(false);
    EXPECT_EQ(ui.HitTest({400, 300}), &back) << "a disabled image is neither drawn nor hit";
    back.Object().SetActive(false); // takes its child along
    EXPECT_EQ(ui.HitTest({400, 300}), nullptr) << "an inactive object is not hit";
    EXPECT_EQ(ui.HitTest({550, 450}), nullptr) << "nor are its children";
    back.Object().SetActive(true);
    overlayCanvas.GetComponent<Canvas>()->sortingOrder = 0;
    // Unlike the flags above, a new sorting order is followed by a Refresh before it is tested.
    ui.Refresh();
    EXPECT_EQ(ui.HitTest({250, 150}), &back) << "the overlay now lies under the main canvas";
}

// A panel waiting to scale in (scale 0) shows nothing and takes no tap, its children
// included; once scaling, its parts draw at its scale.
TEST_F(Ui, AnElementScaledToNothingIsNeitherDrawnNorHit) {
    Image& back = ImageAt("Back", {400, 300}, {400, 400});
    Image& panel = ImageAt("Panel", {400, 300}, {200, 200});
    Image& label = ImageAt("Label", {0, 0}, {100, 40}, &panel.GetTransform());
    // Searches the current draw list and gives null for a graphic that is not in it. The result is
    // used at once, since the next Refresh builds the list anew.
    auto drawn = [&](const Graphic& g) -> const UiDrawItem* {
        for (const UiDrawItem& item : ui.DrawList())
            if (item.graphic == &g) return &item;
        return nullptr;
    };
    // One zero axis is enough to leave no area, so x and y are tried apart as well as together.
    for (Vec3 scale : {Vec3{0, 0, 1}, Vec3{0, 1, 1}, Vec3{1, 0, 1}}) {
        panel.GetTransform().SetLocalScale(scale);
        ui.Refresh();
        EXPECT_EQ(drawn(panel), nullptr);
        EXPECT_EQ(drawn(label), nullptr) << "its children go with it";
        EXPECT_EQ(ui.HitTest({400, 300}), &back) << "a tap goes to what lies under it";
    }
    // The label shrinks from 100 by 40 to 50 by 10 around 400,300, so the point tested below is
    // still inside it. Its uniform scale is the smaller of 0.5 and 0.25.
    panel.GetTransform().SetLocalScale({0.5f, 0.25f, 1});
    ui.Refresh();
    ASSERT_NE(drawn(label), nullptr);
    EXPECT_FLOAT_EQ(drawn(label)->scale, 0.25f) << "the smaller axis of its scale with its parent's";
    EXPECT_FLOAT_EQ(drawn(back)->scale, 1.0f);
    EXPECT_EQ(ui.HitTest({400, 300}), &label);
}

TEST_F(Ui, ButtonsCallBoundMethodsByNameWithTheirArgument) {
    GameObject& handlerObject = world.CreateObject("GameManager");
    MenuHandler& handler = handlerObject.AddComponent<MenuHandler>();
    GameObject& row = world.CreateObject("Row7");

    GameObject& b = Element("Btn", {100, 100}, {80, 40});
    b.AddComponent<Image>();
    Button& button = b.AddComponent<Button>();
    // The four lists run in parallel: entry i of each makes up one binding. The method's parameter
    // decides which argument counts, so LoadLevel gets the text 3 as a number, while Claim takes
    // its object from onClickObjectArguments.
    button.onClickTargets = {&handlerObject, &handlerObject, &handlerObject, &handlerObject};
    button.onClickMethods = {"Resume", "LoadLevel", "Dia_Failed", "Claim"};
    button.onClickArguments = {"", "3", "Do Not kill the Police Man!", ""};
    button.onClickObjectArguments = {nullptr, nullptr, nullptr, &row};
    // A label over the button passes its press on to it.
    GameObject& label = Element("Label", {0, 0}, {60, 20}, &b.GetTransform());
    label.AddComponent<Text>().text = "Go";

    Tap({100, 100});
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"Resume", "LoadLevel 3",
                                                       "Dia_Failed Do Not kill the Police Man!", "Claim Row7"}));

    // The button covers 60..140 by 80..120, so the edge case presses and releases one pixel inside
    // opposite corners. A click needs both ends inside but not at the same point.
    struct Case {
        const char* what;
        Vec2 press, release;
        bool clicks;
    } cases[] = {
        {"press on, release off", {100, 100}, {300, 300}, false},
        {"press off, release on", {300, 300}, {100, 100}, false},
        {"release on the label", {100, 100}, {100, 100}, true},
        {"edge of the button", {61, 81}, {139, 119}, true},
    };
    for (const Case& c : cases) {
        // The handler is shared by the cases, so calls left from the last one would hide a missing
        // click.
        handler.calls.clear();
        Press(c.press);
        EXPECT_TRUE(handler.calls.empty()) << c.what << ": nothing on the press alone";
        Release(c.release);
        EXPECT_EQ(!handler.calls.empty(), c.clicks) << c.what;
    }

    // Not interactable, or the component disabled: no call; the image shows the disabled tint.
    handler.calls.clear();
    // Keeps the component enabled, so the button still tints its image while it refuses the tap.
    button.interactable = false;
    Tap({100, 100});
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_EQ(b.GetComponent<Image>()->DrawColor(), button.disabledColor);
    button.interactable = true;
    button.SetEnabled(false);
    Tap({100, 100});
    EXPECT_TRUE(handler.calls.empty());
    // Has to be enabled again, or the press below would give no calls for the wrong reason.
    button.SetEnabled(true);

    // Click on press where a control asks for it.
    button.clickOnPress = true;
    handler.calls.clear();
    // Four calls are one click, one for each binding. The release must not add four more.
    Press({100, 100});
    EXPECT_EQ(handler.calls.size(), 4u);
    Release({100, 100});
    EXPECT_EQ(handler.calls.size(), 4u) << "one click per press";
}

TEST_F(Ui, PressTintsTheButtonWhileHeld) {
    GameObject& b = Element("Btn", {100, 100}, {80, 40});
    Image& img = b.AddComponent<Image>();
    img.color = {1, 0, 0, 1};
    Button& button = b.AddComponent<Button>();
    // Holds the button without a release, so the pressed tint can be read between the two. It is
    // multiplied channel by channel: red 1 * 0.78 = 0.78, while green and blue stay 0.
    Press({100, 100});
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(img.DrawColor(), Color(0.78f, 0, 0, 1)) << "the designer colour times the pressed tint";
    EXPECT_EQ(img.color, Color(1, 0, 0, 1)) << "the designer colour itself is untouched";
    // A colour tween drives the designer colour; the press tint still applies on top.
    ColorTarget* hook = dynamic_cast<ColorTarget*>(static_cast<Component*>(&img));
    ASSERT_NE(hook, nullptr);
    hook->SetTweenColor({0, 1, 0, 1});
    EXPECT_EQ(img.DrawColor(), Color(0, 0.78f, 0, 1));
    hook->SetTweenColor({1, 0, 0, 1});
    // Releasing away from the button ends the pressed state as well, so the tint does not stick.
    Release({300, 300});
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(img.DrawColor(), Color(1, 0, 0, 1));
}

TEST_F(Ui, BadBindingsLogOneLineEachAndTheRestStillRun) {
    GameObject& handlerObject = world.CreateObject("GameManager");
    MenuHandler& handler = handlerObject.AddComponent<MenuHandler>();
    GameObject& b = Element("Pause", {100, 100}, {80, 40});
    b.AddComponent<Image>();
    Button& button = b.AddComponent<Button>();
    // Entry 0 has a misspelt method, entry 1 no target, and entry 2 text where a number is needed.
    // Entry 3 is sound and comes last, which shows that the failures before it do not end the
    // loop.
    button.onClickTargets = {&handlerObject, nullptr, &handlerObject, &handlerObject};
    button.onClickMethods = {"Resum", "Resume", "LoadLevel", "Resume"};
    button.onClickArguments = {"", "", "three", ""};

    // Click returns how many bindings were called, here 1 of 4. It runs them directly, without
    // pointer input.
    EXPECT_EQ(button.Click(), 1);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"Resume"}));
    EXPECT_TRUE(log.Contains("Canvas/Pause: Button.onClickMethods[0]: no component of GameManager has a public method \"Resum\""));
    EXPECT_TRUE(log.Contains("Canvas/Pause: Button.onClickTargets[1]: the target object is empty or destroyed"));
    EXPECT_TRUE(log.Contains("Canvas/Pause: Button.onClickArguments[2]: \"three\" is not a int for LoadLevel"));
}

// A binding is looked up once; changing what it names, or losing its component, takes effect
// at the next click.
TEST_F(Ui, BindingsFollowTheirFieldsAndTheirComponents) {
    GameObject& handlerObject = world.CreateObject("GameManager");
    MenuHandler& first = handlerObject.AddComponent<MenuHandler>();
    // A second component of the same type on the same object: the first one added answers while it
    // exists, and this one takes over afterwards.
    MenuHandler& second = handlerObject.AddComponent<MenuHandler>();
    GameObject& other = world.CreateObject("Other");
    MenuHandler& third = other.AddComponent<MenuHandler>();
    Button& button = Element("Btn", {100, 100}, {80, 40}).AddComponent<Button>();
    button.onClickTargets = {&handlerObject};
    button.onClickMethods = {"LoadLevel"};
    button.onClickArguments = {"1"};

    // The first click has to find the method and the second can reuse what was found; both must
    // give the same call.
    EXPECT_EQ(button.Click(), 1);
    EXPECT_EQ(button.Click(), 1);
    // Changes the argument alone, so a remembered value of 1 would show up as a third LoadLevel 1.
    button.onClickArguments = {"2"};
    EXPECT_EQ(button.Click(), 1);
    EXPECT_EQ(first.calls, (std::vector<std::string>{"LoadLevel 1", "LoadLevel 1", "LoadLevel 2"}));

    button.onClickMethods = {"Resume"};
    button.Click();
    world.Destroy(&first); // the next component with the method takes the call
    world.Frame(1 / 60.f);
    button.Click();
    // Same method name on another object, so a binding remembered by name alone would still call
    // the old target.
    button.onClickTargets = {&other};
    button.Click();
    button.onClickMethods = {"Resum"};
    // The target is still good but the name no longer matches, so nothing may be called and the
    // count is 0.
    EXPECT_EQ(button.Click(), 0);
    EXPECT_EQ(first.calls.back(), "Resume");
    EXPECT_EQ(second.calls, std::vector<std::string>{"Resume"});
    EXPECT_EQ(third.calls, std::vector<std::string>{"Resume"});
    EXPECT_TRUE(log.Contains("Button.onClickMethods[0]: no component of Other has a public method \"Resum\""));
}

TEST_F(Ui, CodeListenersRunAfterSceneBindings) {
    GameObject& b = Element("Btn", {100, 100}, {80, 40});
    b.AddComponent<Image>();
    Button& button = b.AddComponent<Button>();
    MenuHandler& handler = world.CreateObject("H").AddComponent<MenuHandler>();
    // The argument is given as a typed value, not as text, and int32_t is exactly what LoadLevel
    // takes.
    button.AddListener(&handler.Object(), "LoadLevel", int32_t{9});
    int hits = 0;
    // The listener refers to a local variable, so the button must not be clicked after this test
    // body has ended.
    button.AddListener([&hits] { ++hits; });
    Tap({100, 100});
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"LoadLevel 9"}));
    EXPECT_EQ(hits, 1);
}

TEST_F(Ui, SliderKeepsItsValueInRangeAndStretchesItsFill) {
    GameObject& s = Element("Healthbar", {400, 300}, {200, 20});
    s.AddComponent<Image>();
    // Made with no size at the bar's centre, so the width measured below can come from the slider
    // alone.
    GameObject& fill = Element("Fill", {0, 0}, {0, 0}, &s.GetTransform());
    fill.AddComponent<Image>();
    Slider& slider = s.AddComponent<Slider>();
    // Without this link the slider would have a value but no element to stretch.
    slider.fillRect = &fill;
    slider.SetMaxValue(10);
    // The range is 0 to 10. Values outside it land on the nearer end, and with whole numbers on
    // 2.6 becomes 3 and 2.4 becomes 2.
    struct Case {
        float set;
        bool whole;
        float want;
    } cases[] = {{4, false, 4}, {12, false, 10}, {-3, false, 0}, {2.6f, true, 3}, {2.4f, true, 2}};
    for (const Case& c : cases) {
        // Set before SetValue, because the rounding is checked on the value being set.
        slider.wholeNumbers = c.whole;
        slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider.GetValue(), c.want) << c.set;
    }
    slider.wholeNumbers = false;
    slider.SetValue(2.5f);
    // SetValue is followed by a Refresh so that the fill's rectangle is laid out anew. The bar
    // spans 300..500, and 2.5 of 10 is a quarter of its 200 pixels.
    ui.Refresh();
    Rect r;
    ASSERT_TRUE(UiScreenRect(fill, r));
    EXPECT_NEAR(r.x, 300, 1e-3f);
    EXPECT_NEAR(r.w, 50, 1e-3f) << "a quarter of the bar";

    // Dragging sets the value from the pointer.
    Press({350, 300});
    EXPECT_NEAR(slider.GetValue(), 2.5f, 1e-4f);
    // Moves the held pointer without a new press or release, which the helpers cannot do. At 450
    // the share is 150 / 200, so the value is 7.5.
    world.Input().BeginFrame();
    world.Input().SetPointerPosition({450, 300});
    world.Frame(1 / 60.f);
    EXPECT_NEAR(slider.GetValue(), 7.5f, 1e-4f);
    Release({450, 300});
}

TEST_F(Ui, ImageFillIsClamped) {
    Image& img = ImageAt("Bar", {100, 100}, {100, 10});
    img.fillMethod = Image::kHorizontal;
    // Pairs of the amount set and the amount expected. The last row leaves fillAmount at 1, which
    // the check after the loop relies on.
    const float cases[][2] = {{0.25f, 0.25f}, {1.5f, 1}, {-1, 0}, {1, 1}};
    for (const auto& c : cases) {
        img.SetFillAmount(c[0]);
        EXPECT_FLOAT_EQ(img.fillAmount, c[1]);
    }
    // Comparisons with NaN are false, so clamping by comparison cannot be relied on to catch it.
    // Keeping the old amount of 1 shows that it was turned away.
    img.SetFillAmount(std::nanf(""));
    EXPECT_FLOAT_EQ(img.fillAmount, 1) << "a non-finite fill is refused";
}

// Needs no world, since the lookups go to the type registry alone. The strings are the names
// scenes use, so renaming a registered field breaks this test before it breaks a scene.
TEST(UiReflection, DesignerFieldsAreRegisteredUnderTheirSceneNames) {
    struct Case {
        const char* type;
        const char* field;
    } cases[] = {
        {"Image", "fillAmount"}, {"Image", "sprite"},   {"Image", "color"},         {"Image", "raycastTarget"},
        {"Text", "text"},        {"Text", "fontSize"},  {"Text", "color"},          {"Slider", "value"},
        {"Slider", "maxValue"},  {"Slider", "minValue"}, {"Slider", "wholeNumbers"}, {"Button", "interactable"},
        {"Button", "onClickMethods"}, {"RectTransform", "anchoredPosition"}, {"Canvas", "sortingOrder"},
    };
    for (const Case& c : cases) {
        const ComponentType* t = FindComponentType(c.type);
        // Stops the test here on a missing type, because the next line dereferences the pointer.
        ASSERT_NE(t, nullptr) << c.type;
        EXPECT_NE(FindField(*t, c.field), nullptr) << c.type << "." << c.field;
    }
}

} // namespace
} // namespace platform
