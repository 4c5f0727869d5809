// A character in the real window: its skinned body drawn with its materials, and
// a whole new material array swapped onto the body showing on screen.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/asset_registry.h"
#include "platform/data/content_library.h"
#include "platform/engine/engine.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/scenes/scene_manager.h"
#include "support/log_capture.h"
#include "support/window_test.h"

namespace {

using platform::Vec3;

const char* const kScene = R"({ "name": "one boy", "objects": [
  { "name": "Main Camera", "tag": "MainCamera", "position": [0, 1.2, -2.6], "rotation": [4, 0, 0],
    "components": [ { "type": "Camera", "fields": { "fieldOfView": 45, "backgroundColor": [0.05, 0.06, 0.1, 1] } } ] },
  { "name": "Sun", "rotation": [30, 20, 0], "components": [ { "type": "Light", "fields": { "type": 0, "intensity": 1.0 } } ] },
  { "template": "characters/Boy", "name": "Boy", "rotation": [0, 180, 0] } ] })";

class CharactersE2E : public testing_support::WindowTest {
protected:
    // The colour on screen where a point of the world is drawn.
    testing_support::Rgb PixelAt(Vec3 point) { return PixelOf(Shot(), OnScreen(point)); }
};

TEST_F(CharactersE2E, AMaterialArraySwappedOnTheBodyShowsInTheWindow) {
    testing_support::LogCapture log;
    OpenGame();
    platform::World& world = *world_;
    platform::ProblemList problems;
    auto scene = engine_->Content().ParseSceneText(kScene, "one_boy.json", problems);
    ASSERT_TRUE(scene);
    engine_->Scenes().LoadSceneNow(scene);
    Frames(5);

    platform::GameObject* boy = world.Find("Boy");
    ASSERT_TRUE(boy);
    platform::Transform* chest = boy->GetTransform().Find("Hips/Spine/Chest");
    ASSERT_TRUE(chest);
    // The front of the chest, a little below the hoodie's light stripe.
    const Vec3 front = chest->Position() + Vec3{0, 0.02f, -0.14f};
    const testing_support::Rgb hoodie = PixelAt(front);
    EXPECT_GT(hoodie.b, hoodie.r + 40) << "the cyan hoodie: " << hoodie.r << "," << hoodie.g << "," << hoodie.b;

    // The low-health look: every slot of the body mesh takes a red material.
    auto* body = boy->GetTransform().GetChild(0)->Owner().GetComponent<platform::SkinnedMeshRenderer>();
    ASSERT_TRUE(body);
    platform::AssetRegistry& assets = *world.Service<platform::AssetRegistry>();
    const auto red = assets.Find<platform::AssetKind::Material>("characters/boy_lowhealth");
    ASSERT_TRUE(red);
    const std::vector<platform::MaterialAsset> swapped(body->materials.size(), red);
    body->SetMaterials(swapped);
    Frames(3);
    const testing_support::Rgb hurt = PixelAt(front);
    EXPECT_GT(hurt.r, hurt.b + 40) << "the swapped materials: " << hurt.r << "," << hurt.g << "," << hurt.b;
}

} // namespace
