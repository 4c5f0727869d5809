// The levels' places have shape: the navigation mesh built from their geometry has kerbs,
// steps, ramps, raised terraces, a footbridge with the road under it, and the house's floor with
// walls and doorways, and every one of those is joined to the rest of the level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scenes/scene_manager.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

// The walkable height where a spot of the level stands (the nearest surface within half a metre
// up or down), and a path between two spots that must be complete.
struct Walk {
    const char* level;
    const char* what;
    Vec3 from;
    float fromHeight;
    Vec3 to;
    float toHeight;
    float doorwayZ;  // a corner of the path must pass |x| < 1.5 at about this z (0: not asked)
};

const Walk kWalks[] = {
    {"level1", "the road up onto the kerb", {0, 0, 20}, 0.0f, {-8, 0.15f, 20}, 0.15f, 0},
    {"level1", "the road up the hospital steps to the vaccine's terrace", {0, 0, 60}, 0.0f, {0, 1, 76}, 1.0f, 0},
    {"level1", "the pavement halfway up the forecourt's ramp", {8, 0.15f, 64}, 0.15f, {8, 0.5f, 69.5f}, 0.5f, 0},
    {"level3", "the footbridge's deck down its ramps to the road", {-2, 3, 52}, 3.0f, {0, 0, 30}, 0.0f, 0},
    {"level3", "the road under the footbridge, past it", {0, 0, 52}, 0.0f, {0, 0, 70}, 0.0f, 0},
    {"level11", "the start over the gatehouse and down into the lab's yard", {0, 0, -6}, 0.0f, {0, 0, 32}, 0.0f, 0},
    {"level11", "the yard up to the gatehouse", {0, 0, 30}, 0.0f, {6, 1, 16}, 1.0f, 0},
    {"level13", "the street in at the front door to the hall", {-4, 0, -10}, 0.0f, {-3, 0.4f, -2}, 0.4f, -6},
    {"level13", "the hall through the inner doorway to the back room", {-3, 0.4f, -2}, 0.4f, {-3, 0.4f, 4}, 0.4f, 2},
    {"level13", "the back garden in at the back door", {0, 0, 14}, 0.0f, {-3, 0.4f, 4}, 0.4f, 6},
    {"level15", "the lab floor up onto the dais", {0, 0, 20}, 0.0f, {0, 1, 34}, 1.0f, 0},
};

TEST(Places, TheLevelsWalkableSurfacesHaveHeightAndAreJoinedUp) {
    testing_support::LogCapture log;
    World world;
    Engine engine(world, {.assetsRoot = VELMORA_TEST_ASSETS});
    std::string loaded;
    std::vector<Vec3> corners;
    for (const Walk& w : kWalks) {
        if (loaded != w.level) {
            ASSERT_TRUE(engine.Scenes().LoadSceneNow(w.level)) << w.level;
            world.Frame(1 / 60.f);
            world.Frame(1 / 60.f); // the mesh is built at the start of the frame after the load
            loaded = w.level;
        }
        NavSystem* nav = NavSystem::Of(world);
        ASSERT_TRUE(nav && nav->Mesh()) << w.level;
        const NavMesh& mesh = *nav->Mesh();
        const Vec3 near{0.3f, 0.5f, 0.3f};
        const std::optional<Vec3> a = mesh.NearestPoint(w.from, near), b = mesh.NearestPoint(w.to, near);
        ASSERT_TRUE(a && b) << w.level << ", " << w.what << ": both ends stand on the mesh";
        EXPECT_NEAR(a->y, w.fromHeight, 0.25f) << w.level << ", " << w.what << ": where it starts";
        EXPECT_NEAR(b->y, w.toHeight, 0.25f) << w.level << ", " << w.what << ": where it ends";
        ASSERT_EQ(mesh.FindPath(*a, *b, corners), NavPathStatus::Complete) << w.level << ", " << w.what;
        if (w.doorwayZ != 0) {
            bool through = false;
            for (const Vec3& c : corners) through |= std::abs(c.x) < 1.5f && std::abs(c.z - w.doorwayZ) < 1.0f;
            EXPECT_TRUE(through) << w.level << ", " << w.what << ": the walls turn the path through the doorway";
        }
    }
}

// Water is what fails the level when stepped in, so what the player sees of it must be where its
// trigger is: every drawn part of a water marker lies within the trigger's ground rectangle (a
// little bank aside), and covers most of it.
TEST(Places, WaterDrawsWhereItsTriggerIs) {
    testing_support::LogCapture log;
    World world;
    Engine engine(world, {.assetsRoot = VELMORA_TEST_ASSETS});
    for (const char* level : {"level2", "level5"}) {
        ASSERT_TRUE(engine.Scenes().LoadSceneNow(level)) << level;
        world.Frame(1 / 60.f);
        const World::TaggedView water = world.Tagged("waterfail");
        ASSERT_GT(water.size(), 0u) << level;
        for (GameObject* marker : water.objects) {
            const auto* trigger = marker->GetComponent<BoxCollider>();
            ASSERT_TRUE(trigger) << level << ": " << marker->Name();
            const Transform& t = marker->GetTransform();
            const Vec3 lo = t.TransformPoint(trigger->center - trigger->size * 0.5f);
            const Vec3 hi = t.TransformPoint(trigger->center + trigger->size * 0.5f);
            const Bounds area = Bounds::FromMinMax({std::min(lo.x, hi.x), 0, std::min(lo.z, hi.z)},
                                                   {std::max(lo.x, hi.x), 0, std::max(lo.z, hi.z)});
            std::vector<MeshRenderer*> parts;
            marker->GetComponentsInChildren(parts);
            ASSERT_FALSE(parts.empty()) << level << ": " << marker->Name() << " draws nothing";
            for (const MeshRenderer* part : parts) {
                const Bounds& drawn = part->WorldBounds();
                const std::string& name = part->Object().Name();
                const float drawnX[] = {drawn.extents.x, drawn.center.x}, areaX[] = {area.extents.x, area.center.x};
                const float drawnZ[] = {drawn.extents.z, drawn.center.z}, areaZ[] = {area.extents.z, area.center.z};
                for (const auto& [d, a, axis] : {std::tuple{drawnX, areaX, "x"}, std::tuple{drawnZ, areaZ, "z"}}) {
                    EXPECT_LE(d[0], a[0] * 1.1f) << level << ": " << name << " draws past its water's trigger along " << axis;
                    EXPECT_GE(d[0], a[0] * 0.8f) << level << ": " << name << " draws far less than its trigger along " << axis;
                    EXPECT_NEAR(d[1], a[1], 0.1f * a[0] + 0.01f) << level << ": " << name << " along " << axis;
                }
            }
        }
    }
}

} // namespace
