/*
 * Drives the immediate-mode GUI without a window: an Overlay component draws from OnGUI, the
 * fixture feeds pointer input and runs one world frame, and tests read the recorded commands and
 * the frames in which a click was reported. A last test adds a canvas with ten component buttons
 * and counts heap allocations with both kinds of interface running. Pointer points are given from
 * the top left, as OnGUI sees them, and flipped before they reach the input state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/world.h"
#include "platform/render/material.h"
#include "platform/ui/gui.h"
#include "platform/ui/ui_system.h"

namespace platform {
namespace {

// An OnGUI user: a fade overlay and a button, as scene components draw them.
struct Overlay : Component {
    Texture tex{3};
    Color tint{0, 0, 0, 0.5f};
    GuiRect button{10, 20, 100, 40};
    std::vector<uint64_t> clickedFrames;
    void OnGUI() override {
        // The colour stays set for the calls that follow, so the button needs the reset to white
        // below to escape the tint.
        Gui::SetColor(tint);
        Gui::DrawTexture({0, 0, Gui::ScreenWidth(), Gui::ScreenHeight()}, tex);
        Gui::SetColor(Color::White());
        // One call both draws the button and reports its click. The frame number is kept so that a
        // test can tell which frame clicked.
        if (Gui::Button(button, "Retry")) clickedFrames.push_back(GetWorld().GetClock().FrameCount());
        // Pinned to the right edge, measured from the bottom, at the texture's own size.
        const Vec2 size = Gui::TextureSize(tex);
        Gui::DrawTexture({Gui::ScreenWidth() - 10, Gui::ScreenHeight() - 50, size.x, size.y}, tex);
    }
};

struct GuiPass : ::testing::Test {
    World world;
    UiSystem ui;
    RenderAssets assets;
    Overlay* overlay = nullptr;

    void SetUp() override {
        world.Input().SetScreenSize({1280, 720});
        world.SetService(&assets);
        // Must use the same handle as Overlay::tex, whose size OnGUI asks for when it places its
        // second texture.
        assets.SetTextureSize(Texture{3}, {64, 32});
        ui.Install(world);
        overlay = &world.CreateObject("Overlay").AddComponent<Overlay>();
    }
    /// One frame with the pointer at a top-left-origin point (as the OnGUI code sees it).
    void Frame(Vec2 topLeftPoint, bool press, bool release) {
        InputState& in = world.Input();
        in.BeginFrame();
        // The input state counts y from the bottom: 30 from the top becomes 720 - 30 = 690.
        in.SetPointerPosition({topLeftPoint.x, 720 - topLeftPoint.y});
        if (press) in.PressPointer();
        if (release) in.ReleasePointer();
        world.Frame(1 / 60.f);
    }
};

TEST_F(GuiPass, RecordsCommandsWithTheDrawingColourEachFrame) {
    Frame({0, 0}, false, false);
    auto cmds = ui.Gui().Commands();
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].kind, GuiCommandKind::Texture);
    EXPECT_EQ(cmds[0].color, Color(0, 0, 0, 0.5f));
    EXPECT_FLOAT_EQ(cmds[0].rect.w, 1280);
    EXPECT_EQ(cmds[1].kind, GuiCommandKind::Button);
    EXPECT_EQ(ui.Gui().TextOf(cmds[1]), "Retry");
    EXPECT_EQ(cmds[1].color, Color::White());
    // 1280 - 10 = 1270 and 720 - 50 = 670; the width is the 64 registered in SetUp.
    EXPECT_FLOAT_EQ(cmds[2].rect.x, 1270);
    EXPECT_FLOAT_EQ(cmds[2].rect.y, 670);
    EXPECT_FLOAT_EQ(cmds[2].rect.w, 64);
    Frame({0, 0}, false, false);
    EXPECT_EQ(ui.Gui().Commands().size(), 3u) << "cleared before each pass";
    // Outside a pass the calls do nothing.
    EXPECT_FALSE(Gui::Button({0, 0, 2000, 2000}, "x"));
    EXPECT_EQ(Gui::Current(), nullptr);
}

TEST_F(GuiPass, ButtonClicksHeadlessOnReleaseInsideAfterPressInside) {
    // The button spans x 10..110 and y 20..60 from the top. The mirrored case uses y 690, which
    // the fixture turns into 30, so a GUI that did not convert it back would see a hit.
    struct Case {
        const char* what;
        Vec2 press, release;
        bool sameFrame;
        bool clicks;
    } cases[] = {
        {"tap inside", {50, 30}, {50, 30}, true, true},
        {"press inside, release inside later", {15, 25}, {105, 55}, false, true},
        {"press inside, release outside", {50, 30}, {50, 300}, false, false},
        {"press outside, release inside", {50, 300}, {50, 30}, false, false},
        // The rect is top-left based: y 20..60 from the top, not from the bottom.
        {"the mirrored place", {50, 690}, {50, 690}, true, false},
    };
    for (const Case& c : cases) {
        overlay->clickedFrames.clear();
        if (c.sameFrame) {
            Frame(c.press, true, true);
        } else {
            Frame(c.press, true, false);
            EXPECT_TRUE(overlay->clickedFrames.empty()) << c.what << ": no click on the press";
            Frame(c.release, false, true);
        }
        // The count read here is the one OnGUI saw during the last frame, so a match means the
        // click fell in the release frame itself.
        const uint64_t releaseFrame = world.GetClock().FrameCount();
        if (c.clicks) {
            EXPECT_EQ(overlay->clickedFrames, std::vector<uint64_t>{releaseFrame}) << c.what;
        } else {
            EXPECT_TRUE(overlay->clickedFrames.empty()) << c.what;
        }
        // An idle frame with neither press nor release: a click that lingered in the GUI's state
        // would be added again here.
        Frame(c.release, false, false);
        EXPECT_EQ(overlay->clickedFrames.size(), c.clicks ? 1u : 0u) << c.what << ": one click only";
    }
}

} // namespace
} // namespace platform

#include "platform/reflect/type_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "support/allocation_counter.h"

namespace platform {

// Sums what the canvas buttons deliver. The binding holds its argument as text, so a gain of 2 per
// click also shows that it was converted.
struct Counter : Component {
    int32_t total = 0;
    void Add(int32_t n) { total += n; }
    static void Describe(TypeBuilder<Counter>& t) { t.Method("Add", &Counter::Add); }
};
VELMORA_REGISTER_COMPONENT(Counter)

namespace {

TEST_F(GuiPass, SteadyInterfaceFramesDoNotAllocate) {
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    Counter& counter = world.CreateObject("Counter").AddComponent<Counter>();
    for (int i = 0; i < 10; ++i) {
        GameObject& b = world.CreateObject("Button", &canvas.GetTransform());
        RectTransform& rt = b.AddComponent<RectTransform>();
        // Centred anchors put button 0 at x 640 - 300 = 340 and the others 60 apart, so buttons 50
        // wide do not overlap.
        rt.anchoredPosition = {-300.0f + 60.0f * i, 0};
        rt.sizeDelta = {50, 50};
        b.AddComponent<Image>();
        Button& button = b.AddComponent<Button>();
        button.onClickTargets = {&counter.Object()};
        button.onClickMethods = {"Add"};
        button.onClickArguments = {"2"};
        GameObject& label = world.CreateObject("Label", &b.GetTransform());
        label.AddComponent<RectTransform>();
        label.AddComponent<Text>().text = "Go";
    }
    // Four frames make one cycle: press and release on canvas button 0, then press and release on
    // the OnGUI button. 40 frames hold ten taps of each.
    auto tapFrames = [&](int n) {
        for (int f = 0; f < n; ++f) {
            // A tap on the first button every other frame; the OnGUI button is pressed too.
            Frame({f % 4 < 2 ? 640.0f - 300.0f : 50.0f, f % 4 < 2 ? 360.0f : 30.0f}, f % 2 == 0, f % 2 == 1);
        }
    };
    tapFrames(40); // warm up
    // The warm-up has stored ten clicks already and the counted frames add ten, so the list ends
    // at 20 and fits the reserved space.
    overlay->clickedFrames.reserve(100); // the test's own record of clicks
    const int32_t before = counter.total;
    testing_support::StartCountingNews();
    tapFrames(40);
    EXPECT_EQ(testing_support::StopCountingNews(), 0);
    EXPECT_EQ(counter.total - before, 20) << "ten clicks of 2 went through";
    EXPECT_EQ(overlay->clickedFrames.size(), 20u) << "and ten of the immediate-mode button";
}

} // namespace
} // namespace platform
