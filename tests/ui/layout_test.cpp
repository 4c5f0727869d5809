#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace platform {
namespace {

struct LayoutFixture : ::testing::Test {
    World world;
    UiSystem ui;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;

    void SetUp() override {
        world.Input().SetScreenSize({1600, 1200}); // twice the reference resolution
        ui.Install(world);
        canvasObject = &world.CreateObject("Canvas");
        canvas = &canvasObject->AddComponent<Canvas>();
        canvas->referenceResolution = {800, 600};
    }

    RectTransform& Element(const char* name, Transform& parent, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size) {
        GameObject& o = world.CreateObject(name, &parent);
        RectTransform& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = aMin;
        rt.anchorMax = aMax;
        rt.pivot = pivot;
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        rt.SyncTransform();
        return rt;
    }
};

TEST_F(LayoutFixture, ScreenRectsFollowAnchorsPivotAndScale) {
    Transform& root = canvasObject->GetTransform();
    // Centred 200x100 box: canvas units are 2 px each.
    RectTransform& centred = Element("Centred", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    // Pinned to the top-right corner by its own top-right corner, 10 units in.
    RectTransform& corner = Element("Corner", root, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 40});
    // Stretched over the bottom half with a 20-unit margin each side.
    RectTransform& band = Element("Band", root, {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-40, -40});
    // A child of the centred box, at its left edge.
    RectTransform& child = Element("Child", centred.GetTransform(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {20, 20});

    struct Case {
        const RectTransform* rt;
        Rect want;
    } cases[] = {
        {&centred, {600, 500, 400, 200}},
        {&corner, {1600 - 20 - 100, 1200 - 20 - 80, 100, 80}},
        {&band, {40, 40, 1600 - 80, 600 - 80}},
        {&child, {600, 580, 40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rt->Object().Name());
        Rect r;
        ASSERT_TRUE(UiScreenRect(c.rt->Object(), r));
        EXPECT_NEAR(r.x, c.want.x, 1e-3f);
        EXPECT_NEAR(r.y, c.want.y, 1e-3f);
        EXPECT_NEAR(r.w, c.want.w, 1e-3f);
        EXPECT_NEAR(r.h, c.want.h, 1e-3f);
    }

    // Scaling the parent about its pivot scales the child with it.
    centred.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    Rect r;
    ASSERT_TRUE(UiScreenRect(child.Object(), r));
    EXPECT_NEAR(r.x, 700, 1e-3f);
    EXPECT_NEAR(r.w, 20, 1e-3f);

    // Not an element: no rectangle.
    GameObject& plain = world.CreateObject("Plain");
    EXPECT_FALSE(UiScreenRect(plain, r));
}

TEST_F(LayoutFixture, MovingTheLocalPositionMovesTheElement) {
    RectTransform& panel = Element("Panel", canvasObject->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                                   {100, 0}, {200, 100});
    EXPECT_FLOAT_EQ(panel.GetTransform().LocalPosition().x, 100);
    // What a tween does: write the local x.
    Vec3 p = panel.GetTransform().LocalPosition();
    panel.GetTransform().SetLocalPosition({-810, p.y, p.z});
    EXPECT_FLOAT_EQ(panel.AnchoredPosition().x, -810);
    Rect r;
    ASSERT_TRUE(UiScreenRect(panel.Object(), r));
    EXPECT_NEAR(r.x, (400 - 810 - 100) * 2.0f, 1e-3f);
    ui.SyncLayouts();
    EXPECT_FLOAT_EQ(panel.anchoredPosition.x, -810);
    EXPECT_FLOAT_EQ(panel.GetTransform().LocalPosition().x, -810);
}

} // namespace
} // namespace platform
