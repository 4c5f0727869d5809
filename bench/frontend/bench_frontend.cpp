// The cost of drawing: a night street of 50 characters, 200 static props,
// street lamps, fires and an interface, run headless (the world's frame only,
// the baseline) and in the real window at 1280 x 720 under a private virtual
// display with the software rasteriser (event pump, world frame, drawing and
// presenting). Times are real time per frame; the fps counter is frames per
// real second. Set VELMORA_SCREENSHOT_DIR to keep a picture of the scene.
#include <benchmark/benchmark.h>

#include <cmath>

#include "frontend/window.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_system.h"
#include "platform/render/render_quality.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/gui.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"
#include "windowed_run.h"

namespace {

using namespace platform;

// A character walking a circle around its own centre.
struct Walker : Component {
    Vec3 centre;
    float radius = 2, speed = 1, phase = 0;
    void Update() override {
        phase += speed * Time().DeltaTime();
        const Vec3 p = centre + Vec3{std::cos(phase) * radius, 0, std::sin(phase) * radius};
        GetTransform().SetPosition(p);
        GetTransform().SetRotation(Quat::LookRotation({-std::sin(phase), 0, std::cos(phase)}));
    }
};

// The score line drawn from OnGUI, as the game's immediate-mode screens do.
struct ScoreLine : Component {
    void OnGUI() override {
        Gui::SetColor({1, 1, 1, 0.9f});
        Gui::Box({Gui::ScreenWidth() - 250, 14, 236, 64}, "Mission 3");
        Gui::Label({Gui::ScreenWidth() - 232, 44, 210, 24}, "Enemies left: 12");
    }
};

struct Street {
    World world;
    RenderSystem render;
    UiSystem ui;

    Street() {
        world.Input().SetScreenSize({1280, 720});
        render.Install(world);
        ui.Install(world);

        GameObject& cam = world.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        // Down the middle street of the grid.
        cam.GetTransform().SetPosition({-2.2f, 6.5f, -16});
        cam.GetTransform().LookAt({-2.2f, 1.5f, 16});
        Camera& c = cam.AddComponent<Camera>();
        c.backgroundColor = {0.04f, 0.05f, 0.11f, 1};
        c.farClipPlane = 160;

        GameObject& moon = world.CreateObject("Moon");
        moon.GetTransform().SetEulerAngles({40, 30, 0});
        Light& m = moon.AddComponent<Light>();
        m.type = Light::kDirectional;
        m.color = {0.55f, 0.62f, 0.95f, 1};
        m.intensity = 0.6f;

        Box("Ground", {0, -0.05f, 10}, {90, 0.1f, 90}, {0.42f, 0.42f, 0.46f, 1});
        // 200 props: building blocks along a grid of streets, crates and kerbs between them.
        for (int i = 0; i < 200; ++i) {
            const int gx = i % 20, gz = i / 20;
            const float h = 2.0f + float((i * 37) % 11);
            const bool building = (gx % 4 != 1) && (gz % 3 != 1);
            const Vec3 size = building ? Vec3{3.2f, h, 3.2f} : Vec3{0.8f, 0.8f, 0.8f};
            const Vec3 at{float(gx) * 4.2f - 40, size.y * 0.5f, float(gz) * 4.6f - 4};
            const float shade = 0.25f + 0.05f * float(i % 5);
            Box("Prop", at, size, {shade, shade * 0.95f, shade * 1.1f, 1});
        }
        // Street lamps: warm point lights on both sides of the middle street and along the cross streets.
        for (int i = 0; i < 12; ++i) {
            GameObject& lamp = world.CreateObject("Lamp");
            const Vec3 at = i < 8 ? Vec3{-2.2f + (i % 2 ? 1.6f : -1.6f), 3.5f, float(i / 2) * 9.0f - 6}
                                  : Vec3{float(i - 8) * 16.0f - 26, 3.5f, 5.2f};
            lamp.GetTransform().SetPosition(at);
            Light& l = lamp.AddComponent<Light>();
            l.color = {1.0f, 0.72f, 0.38f, 1};
            l.intensity = 1.6f;
            l.range = 11;
        }
        // 50 characters: a capsule body and a head.
        for (int i = 0; i < 50; ++i) {
            GameObject& body = world.CreateObject("Character");
            auto& mr = body.AddComponent<MeshRenderer>();
            mr.SetPrimitive(PrimitiveShape::Capsule);
            mr.SetColor({0.2f + 0.015f * float(i), 0.3f, 0.75f - 0.01f * float(i), 1});
            Walker& w = body.AddComponent<Walker>();
            // Half walk the middle street, the others the cross street and the blocks.
            w.centre = i % 2 ? Vec3{-2.2f, 1, float(i / 2) * 1.6f - 8} : Vec3{float(i % 10) * 7.0f - 32, 1, 5.2f + float(i / 10) * 9.0f};
            w.radius = i % 2 ? 0.8f : 1.0f + float(i % 3);
            w.speed = 0.6f + 0.05f * float(i % 7);
            w.phase = float(i);
            GameObject& head = world.CreateObject("Head", &body.GetTransform());
            head.GetTransform().SetLocalPosition({0, 1.35f, 0});
            head.GetTransform().SetLocalScale({0.6f, 0.6f, 0.6f});
            auto& hr = head.AddComponent<MeshRenderer>();
            hr.SetPrimitive(PrimitiveShape::Sphere);
            hr.SetColor({0.93f, 0.76f, 0.62f, 1});
        }
        // Fires: particle systems of a few hundred billboards in all.
        for (int i = 0; i < 4; ++i) {
            GameObject& fire = world.CreateObject("Fire");
            fire.GetTransform().SetPosition({i % 2 ? 0.2f : -4.6f, 0.2f, float(i) * 7.0f - 3});
            fire.GetTransform().SetEulerAngles({-90, 0, 0});
            ParticleSystem& ps = fire.AddComponent<ParticleSystem>();
            ps.startColor = {1.0f, 0.42f, 0.10f, 0.45f};
            ps.startSpeed = 2.5f;
            ps.startSize = 0.9f;
            ps.startLifetime = 1.6f;
            ps.emissionRate = 60;
            ps.maxParticles = 200;
        }
        GameObject& sign = world.CreateObject("Sign");
        sign.GetTransform().SetPosition({-2.2f, 7, 14});
        TextMesh& t = sign.AddComponent<TextMesh>();
        t.text = "NIGHT MARKET";
        t.color = {1.0f, 0.35f, 0.6f, 1};
        t.characterSize = 0.5f;
        t.fontSize = 30;
        t.anchor = TextMesh::kMiddleCenter;

        Interface();
        world.CreateObject("Score").AddComponent<ScoreLine>();
    }

    void Box(const char* name, Vec3 at, Vec3 size, Color color) {
        GameObject& o = world.CreateObject(name);
        o.GetTransform().SetPosition(at);
        o.GetTransform().SetLocalScale(size);
        auto& mr = o.AddComponent<MeshRenderer>();
        mr.SetPrimitive(PrimitiveShape::Box);
        mr.SetColor(color);
    }

    GameObject& Element(GameObject& parent, const char* name, Vec2 anchor, Vec2 at, Vec2 size) {
        GameObject& o = world.CreateObject(name, &parent.GetTransform());
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = anchor;
        rt.anchoredPosition = at;
        rt.sizeDelta = size;
        return o;
    }

    void Interface() {
        GameObject& canvasObject = world.CreateObject("Canvas");
        auto& canvas = canvasObject.AddComponent<Canvas>();
        canvas.referenceResolution = {1280, 720};
        // Health bar: a frame and a horizontal fill.
        GameObject& frame = Element(canvasObject, "HealthFrame", {0, 1}, {190, -40}, {340, 30});
        frame.AddComponent<Image>().color = {0, 0, 0, 0.55f};
        GameObject& fill = Element(frame, "HealthFill", {0.5f, 0.5f}, {0, 0}, {332, 22});
        Image& f = fill.AddComponent<Image>();
        f.color = {0.85f, 0.15f, 0.2f, 1};
        f.fillMethod = Image::kHorizontal;
        f.fillAmount = 0.7f;
        GameObject& hp = Element(frame, "HealthText", {0.5f, 0.5f}, {0, 0}, {340, 30});
        Text& ht = hp.AddComponent<Text>();
        ht.text = "HEALTH 70";
        ht.fontSize = 18;
        ht.alignment = Text::kMiddleCenter;
        // A radial cool-down over the shoot button.
        GameObject& shoot = Element(canvasObject, "Shoot", {1, 0}, {-120, 120}, {150, 150});
        shoot.AddComponent<Image>().color = {0.95f, 0.55f, 0.15f, 0.9f};
        shoot.AddComponent<Button>();
        GameObject& cool = Element(shoot, "Cooldown", {0.5f, 0.5f}, {0, 0}, {150, 150});
        Image& ci = cool.AddComponent<Image>();
        ci.color = {0, 0, 0, 0.45f};
        ci.fillMethod = Image::kRadial;
        ci.fillAmount = 0.35f;
        ci.raycastTarget = false;
        GameObject& label = Element(shoot, "Label", {0.5f, 0.5f}, {0, 0}, {150, 150});
        Text& lt = label.AddComponent<Text>();
        lt.text = "FIRE";
        lt.fontSize = 34;
        lt.alignment = Text::kMiddleCenter;
        lt.raycastTarget = false;
        // A joystick pad and a mission line.
        Element(canvasObject, "Stick", {0, 0}, {150, 150}, {190, 190}).AddComponent<Image>().color = {1, 1, 1, 0.18f};
        GameObject& task = Element(canvasObject, "Task", {0.5f, 1}, {0, -36}, {700, 40});
        Text& tt = task.AddComponent<Text>();
        tt.text = "Eliminate all enemies before sunrise";
        tt.fontSize = 26;
        tt.alignment = Text::kMiddleCenter;
        tt.color = {1, 0.9f, 0.7f, 1};
    }
};

void BM_BaselineHeadlessFrame(benchmark::State& state) {
    log::GetSettings().echo = false;
    Street street;
    bench::Warm(street.world, 120); // particles reach their steady count
    for (auto _ : state) bench::HeadlessFrame(street.world);
    bench::CountFrames(state);
}
BENCHMARK(BM_BaselineHeadlessFrame)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

// state.range(0): 1 draws at the low graphics quality (render scale, fewer lights, a
// particle budget, no fog), 0 at the high one.
void BM_WindowedFrame1280x720(benchmark::State& state) {
    frontend::Window* window = bench::SharedWindow(state);
    if (!window) return;
    Street street;
    RenderQuality quality = state.range(0) ? RenderQuality::Low() : RenderQuality::High();
    street.world.SetService<RenderQuality>(&quality);
    bench::Warm(street.world, 120);
    for (int i = 0; i < 5; ++i) bench::WindowedFrame(*window, street.world); // the first frames build caches
    bench::KeepPicture(*window, state.range(0) ? "benchmark_scene_low.png" : "benchmark_scene.png");
    for (auto _ : state) bench::WindowedFrame(*window, street.world);
    bench::CountFrames(state, window);
}
BENCHMARK(BM_WindowedFrame1280x720)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->MinTime(2.0);

// The fixed cost of a windowed frame: pump, one cleared camera, the interface pass, present.
void BM_WindowedEmptyScene(benchmark::State& state) {
    frontend::Window* window = bench::SharedWindow(state);
    if (!window) return;
    World world;
    RenderSystem render;
    render.Install(world);
    world.CreateObject("Main Camera").AddComponent<Camera>();
    for (auto _ : state) bench::WindowedFrame(*window, world);
    bench::CountFrames(state);
}
BENCHMARK(BM_WindowedEmptyScene)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace
