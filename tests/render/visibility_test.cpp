/*
 * Checks what cameras see and what the render system keeps track of, then renderer colours, shape
 * names, material parsing and the names under which fields are registered. Visibility flags are
 * worked out during a world frame, so those tests change the scene, run a frame and only then read
 * them. The render system's lists, by contrast, change as soon as a component is switched on or
 * off. The fixture supplies a world with one camera at the origin; the later tests build only what
 * they need.
 */
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "support/log_capture.h"

namespace platform {
namespace {

// Gives each test a fresh world with the render system already installed. The pointer to the
// camera is borrowed, as the world owns it.
struct Visibility : ::testing::Test {
    World world;
    RenderSystem render;
    Camera* cam = nullptr;

    void SetUp() override {
        // Fixes the aspect ratio at 16:9, on which the left and right edges of the view depend.
        world.Input().SetScreenSize({1280, 720});
        render.Install(world);
        GameObject& o = world.CreateObject("Camera");
        cam = &o.AddComponent<Camera>();
        // The distances in the frustum cases are chosen around these two planes, 0.5 and 100, so
        // change them together.
        cam->nearClipPlane = 0.5f;
        cam->farClipPlane = 100;
    }

    // The world owns the new object; the reference holds until that object is destroyed. The
    // renderer is already registered on return.
    MeshRenderer& Box(Vec3 at, float size = 1) {
        GameObject& o = world.CreateObject("Box");
        o.GetTransform().SetPosition(at);
        o.GetTransform().SetLocalScale({size, size, size});
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.SetPrimitive(PrimitiveShape::Box);
        return r;
    }
};

// The camera sits at the origin looking along +Z with a 60° vertical view on a 16:9 screen.
TEST_F(Visibility, FrustumAcceptsWhatIsInsideAndRejectsWhatIsNot) {
    // A box is its centre and half its size: centre z 100.4 with 0.5 spans 99.9 to 100.9 and so
    // still touches the far plane. At z = 10 the view reaches 5.774 up and 10.26 sideways. The
    // right-hand box starts at 10.16 and is in. The top one starts at 6.17, which is outside even
    // at its back face, where the view has widened to 6.06.
    struct Case {
        const char* what;
        Bounds box;
        bool seen;
    } cases[] = {
        {"straight ahead", {{0, 0, 10}, {0.5f, 0.5f, 0.5f}}, true},
        {"behind", {{0, 0, -10}, {0.5f, 0.5f, 0.5f}}, false},
        {"beyond the far plane", {{0, 0, 120}, {0.5f, 0.5f, 0.5f}}, false},
        {"straddling the far plane", {{0, 0, 100.4f}, {0.5f, 0.5f, 0.5f}}, true},
        {"nearer than the near plane", {{0, 0, 0.2f}, {0.1f, 0.1f, 0.1f}}, false},
        {"far out to the left", {{-30, 0, 10}, {0.5f, 0.5f, 0.5f}}, false},
        {"overlapping the right edge", {{10 * 0.5774f * 16 / 9 + 0.4f, 0, 10}, {0.5f, 0.5f, 0.5f}}, true},
        {"just past the top edge", {{0, 10 * 0.5774f + 0.9f, 10}, {0.5f, 0.5f, 0.5f}}, false},
        {"a huge box around the camera", {{0, 0, 0}, {500, 500, 500}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(cam->IsVisible(c.box), c.seen) << c.what;
}

TEST_F(Visibility, RendererIsVisibleFollowsEveryEnabledCameraOncePerFrame) {
    MeshRenderer& ahead = Box({0, 0, 10});
    MeshRenderer& behind = Box({0, 0, -10});
    MeshRenderer& hidden = Box({0, 0, 12});
    hidden.Object().SetLayer(5);
    // Every bit is set but bit 5, so the hidden box lies within the view and is left out by its
    // layer alone.
    cam->cullingMask = ~(1 << 5);

    // The frame is what refreshes the flags; moves or layer changes made after it show only after
    // the next one.
    world.Frame(1 / 60.f);
    EXPECT_TRUE(ahead.IsVisible());
    EXPECT_FALSE(behind.IsVisible());
    EXPECT_FALSE(hidden.IsVisible()) << "the camera's culling mask leaves layer 5 out";

    // A second camera looking back sees the box behind; the flag waits for the next pass.
    GameObject& back = world.CreateObject("BackCamera");
    // Half a turn about y makes this camera look along -Z, towards the box at z = -10.
    back.GetTransform().SetEulerAngles({0, 180, 0});
    back.AddComponent<Camera>();
    EXPECT_FALSE(behind.IsVisible());
    world.Frame(1 / 60.f);
    EXPECT_TRUE(behind.IsVisible());
    // Being seen by one camera is enough: the second camera does not see this box, and must not
    // clear what the first one found.
    EXPECT_TRUE(ahead.IsVisible());

    // Moving the renderer out of both views, disabling a camera, disabling the renderer.
    ahead.GetTransform().SetPosition({0, 500, 0});
    // Leaves only the forward camera, so the box behind has nobody to see it in the next pass.
    back.SetActive(false);
    world.Frame(1 / 60.f);
    EXPECT_FALSE(ahead.IsVisible()) << "cached bounds follow the move";
    EXPECT_FALSE(behind.IsVisible()) << "a disabled camera sees nothing";
    // Back on a layer the mask lets through, the box appears without having moved.
    hidden.Object().SetLayer(0);
    world.Frame(1 / 60.f);
    EXPECT_TRUE(hidden.IsVisible());
    // No frame is run here: IsVisible has to take the enabled state into account itself rather
    // than wait for the next pass.
    hidden.SetEnabled(false);
    EXPECT_FALSE(hidden.IsVisible()) << "a disabled renderer is never visible";
}

// The list sizes are read straight after each switch, with no frame between, so components must
// enter and leave the lists at once.
TEST_F(Visibility, ListsHoldOnlyEnabledComponentsAndCopiesRegisterThemselves) {
    MeshRenderer& r = Box({0, 0, 10});
    ASSERT_EQ(render.Renderers().size(), 1u);
    GameObject* copy = world.Instantiate(r.Object(), {0, 0, 20}, Quat::Identity());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(render.Renderers().size(), 2u);
    r.Object().SetActive(false);
    ASSERT_EQ(render.Renderers().size(), 1u);
    // Deactivating the original must remove its own entry and leave the copy's in place.
    EXPECT_EQ(render.Renderers()[0], copy->GetComponent<Renderer>());
    world.Destroy(copy);
    // The list is read only after a frame, so the test does not depend on when within it the
    // destroyed copy goes.
    world.Frame(1 / 60.f);
    EXPECT_TRUE(render.Renderers().empty());
    r.Object().SetActive(true);
    EXPECT_EQ(render.Renderers().size(), 1u);
    EXPECT_EQ(render.Cameras().size(), 1u);
}

// Here the components exist before the render system does, so Install has to go through the world
// and pick up the enabled ones itself. The disabled renderer must be skipped.
TEST_F(Visibility, InstallAdoptsWhatAlreadyRuns) {
    World other;
    other.CreateObject("Cam").AddComponent<Camera>();
    other.CreateObject("Box").AddComponent<MeshRenderer>();
    other.CreateObject("Off").AddComponent<MeshRenderer>().SetEnabled(false);
    RenderSystem late;
    late.Install(other);
    EXPECT_EQ(late.Cameras().size(), 1u);
    EXPECT_EQ(late.Renderers().size(), 1u);
}

// GetColor falls back in steps: the renderer's own tint if set, else its first material's colour,
// else white.
TEST(RendererColour, TintOverridesTheMaterialUntilNewMaterialsArrive) {
    World world;
    RenderAssets assets;
    world.SetService(&assets);
    Material red;
    red.color = {1, 0, 0, 1};
    Material blue;
    blue.color = {0, 0, 1, 1};
    assets.SetMaterial(MaterialAsset{1}, red);
    assets.SetMaterial(MaterialAsset{2}, blue);

    MeshRenderer& r = world.CreateObject("Body").AddComponent<MeshRenderer>();
    EXPECT_EQ(r.GetColor(), Color::White()) << "no material";
    const MaterialAsset first[] = {MaterialAsset{1}};
    r.SetMaterials(first);
    EXPECT_EQ(r.GetColor(), red.color);
    r.SetColor({1, 1, 0.1f, 1});
    EXPECT_EQ(r.GetColor(), Color(1, 1, 0.1f, 1));
    // Both materials live in the shared assets, so a tint written into one would recolour
    // everything else that uses it.
    EXPECT_EQ(assets.GetMaterial(MaterialAsset{1})->color, red.color) << "the tint is this renderer's only";
    const MaterialAsset second[] = {MaterialAsset{2}, MaterialAsset{1}};
    // New materials drop the tint. The colour then comes from the first entry, which is why blue
    // is listed before red.
    r.SetMaterials(second);
    EXPECT_EQ(r.GetColor(), blue.color);
    EXPECT_EQ(r.materials.size(), 2u);

    // Colour tweens reach it through their hook.
    ColorTarget* c = dynamic_cast<ColorTarget*>(static_cast<Component*>(&r));
    // Going through Component* makes this a run-time lookup, the only way open to code that holds
    // some component without knowing its type.
    ASSERT_NE(c, nullptr);
    c->SetTweenColor(Color::Black());
    EXPECT_EQ(r.GetColor(), Color::Black());
    EXPECT_EQ(c->TweenColor(), Color::Black());
}

TEST(RendererPrimitive, UnknownShapeNameIsReportedOnceWithObjectAndField) {
    testing_support::LogCapture log;
    World world;
    GameObject& o = world.CreateObject("Crate");
    // The object is inactive while the name is filled in, so the shape is first resolved when it
    // is activated with the bad name in place.
    o.SetActive(false);
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    r.primitive = "cub";
    o.SetActive(true);
    EXPECT_EQ(log.Count("Crate: MeshRenderer.primitive: unknown shape \"cub\""), 1u);
    EXPECT_EQ(r.Shape(), PrimitiveShape::None);
    r.primitive = "sphere";
    // Switching the object off and on gives the renderer another activation in which to take up
    // the corrected name.
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_EQ(r.Shape(), PrimitiveShape::Sphere);
}

TEST(MaterialFile, ParsesColoursAndTextureAndReportsFaults) {
    testing_support::LogCapture log;
    Material m;
    // The colour has three numbers, and the missing alpha becomes 1.
    ASSERT_TRUE(ParseMaterialJson(R"({"color": [0.5, 0.25, 1], "texture": "walls/brick", "emission": [1, 0, 0, 1]})",
                                  "materials/wall.json", m));
    EXPECT_EQ(m.color, Color(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(m.textureName, "walls/brick");
    EXPECT_EQ(m.emission, Color(1, 0, 0, 1));
    // m still holds the values of the previous file, so white here shows that each parse begins
    // from the defaults.
    ASSERT_TRUE(ParseMaterialJson("{}", "materials/plain.json", m));
    EXPECT_EQ(m.color, Color::White());

    // Two hex digits make one channel: 80 is 128, giving 128 / 255. Six digits leave alpha at 1,
    // and the last two of eight supply it.
    ASSERT_TRUE(ParseMaterialJson(R"({"color": "#ff8000", "emission": "#00000080"})", "materials/hex.json", m))
        << "colours as scenes write them";
    EXPECT_EQ(m.color, Color(1, 128 / 255.0f, 0, 1));
    EXPECT_EQ(m.emission, Color(0, 0, 0, 128 / 255.0f));

    struct Bad {
        const char* text;
        const char* line;
    } bad[] = {
        {"not json", "materials/bad.json:1:2: malformed JSON"},
        {R"({"colour": [1, 1, 1]})", "materials/bad.json:1: field 'colour': unknown field"},
        {R"({"color": [1, 1]})", "materials/bad.json:1: field 'color': wrong value type: expected a colour"},
        {R"({"texture": 3})", "materials/bad.json:1: field 'texture': wrong value type"},
    };
    for (const Bad& b : bad) {
        log::Clear();
        // Set to a colour that is not the default, so that white afterwards proves the failed
        // parse reset it.
        m.color = Color::Black();
        EXPECT_FALSE(ParseMaterialJson(b.text, "materials/bad.json", m)) << b.text;
        EXPECT_TRUE(log.Contains(b.line)) << b.text;
        EXPECT_EQ(m.color, Color::White()) << "a failed parse leaves the defaults";
    }
}

// Fields and types are looked up by string, so renaming one in code without its registration shows
// up here.
TEST(RenderReflection, DesignerFieldsAreRegisteredUnderTheirSceneNames) {
    struct Case {
        const char* type;
        const char* field;
    } cases[] = {
        {"Camera", "fieldOfView"},       {"Camera", "nearClipPlane"},      {"Camera", "depth"},
        {"Light", "intensity"},          {"Light", "range"},               {"Light", "color"},
        {"MeshRenderer", "materials"},   {"SkinnedMeshRenderer", "materials"}, {"SpriteRenderer", "color"},
        {"SpriteRenderer", "sprite"},    {"TextMesh", "text"},             {"TextMesh", "characterSize"},
        {"ParticleSystem", "emissionRate"}, {"ParticleSystem", "startSpeed"}, {"ParticleSystem", "startSize"},
        {"ParticleSystem", "startLifetime"}, {"ParticleSystem", "maxParticles"},
    };
    for (const Case& c : cases) {
        const ComponentType* t = FindComponentType(c.type);
        ASSERT_NE(t, nullptr) << c.type;
        EXPECT_NE(FindField(*t, c.field), nullptr) << c.type << "." << c.field;
    }
    // Cannot be null at this point: the loop asserted this type for its fields, and a failed
    // ASSERT leaves the test.
    const ComponentType* ps = FindComponentType("ParticleSystem");
    EXPECT_NE(FindMethod(*ps, "Play"), nullptr);
    // The derived type has to be registered with its base, or a lookup by "Renderer" would miss
    // skinned renderers.
    EXPECT_TRUE(FindComponentType("SkinnedMeshRenderer")->IsA(*FindComponentType("Renderer")));
}

} // namespace
} // namespace platform
