// The window end to end: a small scene built in code, the real window on a
// private virtual display, a click through the display server onto an
// interface button, and the picture read back from the screenshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "support/allocation_counter.h"
#include "frontend/image_io.h"
#include "frontend/virtual_display.h"
#include "frontend/window.h"
#include "platform/core/world.h"
#include "platform/data/asset_registry.h"
#include "platform/render/material.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "platform/core/input_state.h"
#include "platform/services/platform_services.h"
#include "support/log_capture.h"
#include "support/window_test.h"
#include "platform/ui/graphic.h"
#include "platform/ui/gui.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"

namespace {

using platform::Color;
using platform::Vec2;
using platform::Vec3;

constexpr Color kPanelColor{0.10f, 0.85f, 0.35f, 1.0f};
constexpr Color kSky{0.05f, 0.06f, 0.12f, 1.0f};

// The scene the test drives: a camera, a lit box, and a canvas with a button
// whose click shows a coloured panel.
platform::Settings HouseAds() {
    platform::Settings s;
    s.adAppId = "velmora-test";
    s.bannerUnitId = "house-banner";
    s.interstitialUnitId = "house-interstitial";
    s.adLoadSeconds = 0;
    return s;
}

struct TestScene {
    platform::World world;
    platform::RenderSystem render;
    platform::UiSystem ui;
    platform::PlatformServices services{HouseAds()};
    platform::GameObject* panel = nullptr;
    platform::GameObject* button = nullptr;
    int clicks = 0;

    TestScene() {
        world.Input().SetScreenSize({1280, 720});
        render.Install(world);
        ui.Install(world);
        services.Install(world);

        platform::GameObject& cam = world.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.GetTransform().SetPosition({0, 1.5f, -5});
        cam.GetTransform().LookAt({0, 0, 0});
        cam.AddComponent<platform::Camera>().backgroundColor = kSky;

        platform::GameObject& sun = world.CreateObject("Sun");
        sun.GetTransform().SetEulerAngles({50, -30, 0});
        platform::Light& l = sun.AddComponent<platform::Light>();
        l.type = platform::Light::kDirectional;
        l.intensity = 1.1f;
        platform::GameObject& lamp = world.CreateObject("Lamp");
        lamp.GetTransform().SetPosition({-1.5f, 1.5f, -1.5f});
        platform::Light& pl = lamp.AddComponent<platform::Light>();
        pl.color = {1.0f, 0.7f, 0.35f, 1};
        pl.intensity = 2.0f;
        pl.range = 6;

        platform::GameObject& box = world.CreateObject("Box");
        box.GetTransform().SetEulerAngles({0, 35, 0});
        auto& mr = box.AddComponent<platform::MeshRenderer>();
        mr.SetPrimitive(platform::PrimitiveShape::Box);
        mr.SetColor({0.85f, 0.25f, 0.20f, 1});

        // Sparks off to the left and a sign over the box: every kind of drawing is in the frame.
        platform::GameObject& sparks = world.CreateObject("Sparks");
        sparks.GetTransform().SetPosition({-2.6f, 0, 0});
        sparks.GetTransform().SetEulerAngles({-90, 0, 0});
        auto& ps = sparks.AddComponent<platform::ParticleSystem>();
        ps.startColor = {1.0f, 0.6f, 0.2f, 0.6f};
        ps.startSpeed = 1.5f;
        ps.startSize = 0.25f;
        ps.startLifetime = 1.0f;
        ps.emissionRate = 40;
        platform::GameObject& sign = world.CreateObject("Sign");
        sign.GetTransform().SetPosition({0, 1.3f, 0});
        auto& tm = sign.AddComponent<platform::TextMesh>();
        tm.text = "CRATE";
        tm.characterSize = 0.4f;
        tm.anchor = platform::TextMesh::kLowerCenter;

        platform::GameObject& canvasObject = world.CreateObject("Canvas");
        auto& canvas = canvasObject.AddComponent<platform::Canvas>();
        canvas.scaleMode = platform::Canvas::kConstantPixelSize;

        button = &Element(canvasObject, "Button", {-400, -200}, {240, 84});
        button->AddComponent<platform::Image>().color = {0.95f, 0.60f, 0.18f, 1};
        auto& b = button->AddComponent<platform::Button>();
        platform::GameObject& label = Element(*button, "Text", {0, 0}, {240, 84});
        auto& text = label.AddComponent<platform::Text>();
        text.text = "Open";
        text.fontSize = 30;
        text.alignment = platform::Text::kMiddleCenter;
        text.raycastTarget = false;

        panel = &Element(canvasObject, "Panel", {300, 60}, {360, 240});
        panel->AddComponent<platform::Image>().color = kPanelColor;
        panel->SetActive(false);
        b.AddListener([this] {
            ++clicks;
            panel->SetActive(true);
        });
    }

    platform::GameObject& Element(platform::GameObject& parent, const char* name, Vec2 at, Vec2 size) {
        platform::GameObject& o = world.CreateObject(name, &parent.GetTransform());
        auto& rt = o.AddComponent<platform::RectTransform>();
        rt.anchoredPosition = at;
        rt.sizeDelta = size;
        return o;
    }

    Vec2 CentreOf(const platform::GameObject& o) {
        ui.Refresh();
        platform::Rect r;
        EXPECT_TRUE(platform::UiScreenRect(o, r));
        return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    }
};

// Draws one texture from OnGUI, as the game's fades and splash screens do.
struct GuiTexture : platform::Component {
    platform::Texture texture;
    void OnGUI() override { platform::Gui::DrawTexture({20, 20, 100, 100}, texture); }
};

// What a menu does on the F key: asks the application to toggle full screen.
struct FullScreenOnF : platform::Component {
    void Update() override {
        if (Input().GetKeyDown(platform::Key::F)) GetWorld().Service<platform::Application>()->ToggleFullScreen();
    }
};

using testing_support::Rgb;

bool Near(Rgb p, Color c, int tolerance = 12) {
    return std::abs(p.r - int(c.r * 255)) <= tolerance && std::abs(p.g - int(c.g * 255)) <= tolerance &&
           std::abs(p.b - int(c.b * 255)) <= tolerance;
}

// The window on the fixture's display; each test builds its scene and drives its world.
class WindowE2E : public testing_support::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        OpenWindow();
    }
};

TEST_F(WindowE2E, ClickOnButtonShowsPanel) {
    TestScene scene;
    Drive(scene.world);
    const Vec2 panelCentre = scene.CentreOf(*scene.panel);
    const Vec2 buttonCentre = scene.CentreOf(*scene.button);
    Frames(3);

    const frontend::Image before = Shot();
    ASSERT_EQ(before.width, 1280);
    ASSERT_EQ(before.height, 720);
    EXPECT_FALSE(Near(PixelOf(before, panelCentre), kPanelColor)) << "panel drawn before the click";
    const Rgb boxPixel = PixelOf(before, {640, 360});
    EXPECT_FALSE(Near(boxPixel, kSky)) << "no box at the centre of the view";
    EXPECT_GT(boxPixel.r, boxPixel.b) << "the box should read red under warm light";

    const std::string route = ClickAt(buttonCentre);
    RecordProperty("click_route", route);
    // The click travels through the display server; a bounded number of frames lets it arrive.
    FramesUntil([&] { return scene.clicks != 0; }, 120);
    ASSERT_EQ(scene.clicks, 1) << "clicked through the " << route;
    Frames(1);

    const frontend::Image after = Shot();
    const Rgb p = PixelOf(after, panelCentre);
    EXPECT_TRUE(Near(p, kPanelColor)) << "panel centre is " << p.r << "," << p.g << "," << p.b << " (clicked through the "
                                      << route << ")";
    DocsShot("test_scene.png");
}

// A texture file named by content reaches the screen through each of its routes (a
// material on a mesh, a sprite on an interface image, OnGUI's DrawTexture); a file
// that is no image is reported once and drawn untextured.
TEST_F(WindowE2E, TexturesOfContentReachTheScreen) {
    // A 4 x 4 texture of one colour, and a file that is not an image (in a folder of this
    // process's own: other checkouts may run this test on the machine at the same time).
    const auto dir = FreshFolder("velmora_e2e_textures");
    const std::string good = (dir / "velmora_e2e_tex.png").string(), bad = (dir / "velmora_e2e_bad.png").string();
    frontend::Image tex;
    tex.width = tex.height = 4;
    for (int i = 0; i < 16; ++i) tex.rgba.insert(tex.rgba.end(), {40, 90, 230, 255});
    ASSERT_TRUE(frontend::WritePng(good, tex));
    std::FILE* f = std::fopen(bad.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("not a picture", f);
    std::fclose(f);

    testing_support::LogCapture log;
    TestScene scene;
    Drive(scene.world);
    scene.world.CreateObject("Splash").AddComponent<GuiTexture>();
    platform::AssetRegistry registry;
    platform::RenderAssets assets;
    registry.Add(platform::AssetKind::Texture, "blue", good);
    registry.Add(platform::AssetKind::Texture, "broken", bad);
    const platform::Texture blue = registry.Find<platform::AssetKind::Texture>("blue");
    const platform::Texture broken = registry.Find<platform::AssetKind::Texture>("broken");
    scene.world.Find("Splash")->GetComponent<GuiTexture>()->texture = blue;
    scene.world.SetService<platform::AssetRegistry>(&registry);
    scene.world.SetService<platform::RenderAssets>(&assets);

    // The panel shows the texture as its sprite (white colour: the texture's own colour).
    const platform::Sprite sprite{7};
    assets.SetSprite(sprite, blue, {1, 1});
    auto* image = scene.panel->GetComponent<platform::Image>();
    image->color = Color::White();
    image->sprite = sprite;
    scene.panel->SetActive(true);
    // The box wears it through a material; a second box has the broken file.
    platform::Material m;
    m.texture = blue;
    assets.SetMaterial(platform::MaterialAsset{1}, m);
    platform::Material mb;
    mb.texture = broken;
    mb.color = {0.9f, 0.9f, 0.2f, 1};
    assets.SetMaterial(platform::MaterialAsset{2}, mb);
    auto* box = scene.world.Find("Box")->GetComponent<platform::MeshRenderer>();
    const platform::MaterialAsset one{1}, two{2};
    box->SetMaterials(std::span(&one, 1));
    platform::GameObject& other = scene.world.CreateObject("Broken");
    other.GetTransform().SetPosition({2.2f, 0, 0});
    other.AddComponent<platform::MeshRenderer>().SetPrimitive(platform::PrimitiveShape::Box);
    other.GetComponent<platform::MeshRenderer>()->SetMaterials(std::span(&two, 1));

    const Vec2 panelCentre = scene.CentreOf(*scene.panel);
    Frames(2);
    const frontend::Image shot = Shot();
    EXPECT_TRUE(Near(PixelOf(shot, panelCentre), {40 / 255.f, 90 / 255.f, 230 / 255.f}, 3)) << "sprite on the panel";
    const Rgb boxPixel = PixelOf(shot, {640, 360});
    EXPECT_GT(boxPixel.b, boxPixel.r) << "the box's material texture is blue";
    EXPECT_TRUE(Near(PixelOf(shot, {70, 720 - 70}), {40 / 255.f, 90 / 255.f, 230 / 255.f}, 3)) << "OnGUI's texture";
    EXPECT_EQ(log.Count("velmora_e2e_bad.png"), 1u) << "a broken texture file is reported once";
    std::filesystem::remove_all(dir);
}

// The window toggles full screen on F, and so may the game in the same frame: one press
// must leave the window in full screen, not toggle it back.
TEST_F(WindowE2E, FullScreenKeyAgreesWithTheGamesOwnToggle) {
    if (!ThroughServer())
        GTEST_SKIP() << "xdotool is not installed: no key presses through the display server";
    TestScene scene;
    Drive(scene.world);
    scene.world.CreateObject("Menu").AddComponent<FullScreenOnF>();
    Frames(1);
    const std::string key = "xdotool key --window " + std::to_string(window_->NativeId()) + " f";
    ASSERT_EQ(std::system(key.c_str()), 0);
    EXPECT_TRUE(FramesUntil([&] { return scene.services.application.FullScreen(); }));
    Frames(5);
    EXPECT_TRUE(window_->FullScreen());
    EXPECT_TRUE(scene.services.application.FullScreen());

    ASSERT_EQ(std::system(key.c_str()), 0);
    EXPECT_TRUE(FramesUntil([&] { return !scene.services.application.FullScreen(); }));
    Frames(5);
    EXPECT_FALSE(window_->FullScreen());
}

TEST_F(WindowE2E, SteadyFramesAllocateNothing) {
    TestScene scene;
    Drive(scene.world);
    scene.services.ads.Initialize("velmora-test");
    scene.services.ads.RequestBanner();
    window_->ShowNotice("The saved game could not be read and was set aside; a new one was started.");
    window_->SetOverlayVisible(false);
    Frames(90); // particles reach their steady count, caches fill
    testing_support::StartCountingNews();
    Frames(30);
    const long news = testing_support::StopCountingNews();
    EXPECT_EQ(news, 0) << "allocations in 30 steady frames (pump, world frame, render)";
    DocsShot("banner_notice.png");
}

TEST_F(WindowE2E, InterstitialCloseButtonClosesTheAdAndKeepsTheClickFromTheGame) {
    TestScene scene;
    Drive(scene.world);
    scene.services.ads.Initialize("velmora-test");
    scene.services.ads.RequestInterstitial();
    ASSERT_TRUE(FramesUntil([&] { return scene.services.ads.Interstitial().loaded; }));
    scene.services.ads.ShowInterstitial();
    Frames(1);
    Vec2 close;
    ASSERT_TRUE(window_->DialogButton("Close", close));
    const frontend::Image shown = Shot();
    EXPECT_FALSE(Near(PixelOf(shown, {640, 360}), kSky)) << "the interstitial covers the view";
    DocsShot("interstitial.png");

    // First a click where the game's button lies: the ad takes it.
    ClickAt(scene.CentreOf(*scene.button));
    Frames(10);
    EXPECT_EQ(scene.clicks, 0) << "a press on the interstitial reached the game";
    const std::string route = ClickAt(close);
    EXPECT_TRUE(FramesUntil([&] { return !scene.services.ads.Interstitial().showing; }))
        << "clicked through the " << route;
}

TEST_F(WindowE2E, ExitDialogYesEndsTheLoopAndNoKeepsPlaying) {
    TestScene scene;
    Drive(scene.world);
    scene.services.exitDialog.Create();
    scene.services.exitDialog.Show();
    Frames(1);
    DocsShot("exit_dialog.png");
    Vec2 no, yes;
    ASSERT_TRUE(window_->DialogButton("No", no));
    ClickAt(no);
    EXPECT_TRUE(FramesUntil([&] { return !scene.services.exitDialog.Visible(); }));
    EXPECT_FALSE(scene.services.application.QuitRequested());

    scene.services.exitDialog.Show();
    Frames(1);
    ASSERT_TRUE(window_->DialogButton("Yes", yes));
    ClickAt(yes);
    bool open = true;
    for (int i = 0; i < 120 && open; ++i) open = Frame();
    EXPECT_FALSE(open) << "the window kept running after Yes";
    EXPECT_TRUE(scene.services.application.QuitRequested());
}

} // namespace
