/*
 * Checks the navigation mesh directly, with no world or agents involved. Geometry goes into a
 * NavMeshBuilder, Build() gives a mesh or nothing, and the paths, nearest points, raycasts and
 * saved bytes of the result are compared with distances worked out by hand. Several tests share
 * the yard of nav_test_world.h, a square of ground with a wall across its middle, or raise a wall
 * of the same size by another route, so the same numbers serve again. Failure tests hold a log
 * capture around the failing calls and demand exactly one line. The tests of damaged bytes start
 * from a good Save() and rely on its checksum filling the last eight bytes.
 */
#include "platform/nav/nav_mesh.h"

#include "nav_test_world.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace nav_test;
using platform::NavBuildSettings;
using platform::NavMesh;
using platform::NavMeshBuilder;
using platform::NavPathStatus;
using platform::Vec3;

// Adds up the straight legs between neighbouring corners. Starting at 1 makes an empty or
// one-corner path measure 0, and avoids size() - 1, which would wrap round for an empty vector.
float PathLength(const std::vector<Vec3>& corners) {
    float length = 0;
    for (size_t i = 1; i < corners.size(); ++i) length += platform::Distance(corners[i - 1], corners[i]);
    return length;
}

// True when the mesh lies right at `p` (within 0.3 m across, 1 m up or down). Detour may
// answer a narrow query with a point of a polygon whose bounds merely overlap it.
bool WalkableAt(const NavMesh& mesh, Vec3 p) {
    const std::optional<Vec3> q = mesh.NearestPoint(p, {0.3f, 1, 0.3f});
    // An empty answer ends the test before q is read. The horizontal check is a circle, not the
    // square of the query box: a point 0.25 m off on both axes is 0.35 m away and does not count.
    return q && std::hypot(q->x - p.x, q->z - p.z) < 0.3f && std::fabs(q->y - p.y) < 1;
}

TEST(NavMesh, PathGoesRoundTheWall) {
    const NavMesh& mesh = Yard();
    const Vec3 from{20, 0, 10}, to{20, 0, 30};
    std::vector<Vec3> corners;
    ASSERT_EQ(mesh.FindPath(from, to, corners), NavPathStatus::Complete);
    // Fatal on failure, because front() and back() below must not be called on an empty vector.
    ASSERT_GE(corners.size(), 3u) << "a path round the wall needs at least one turn";
    EXPECT_LT(platform::Distance(corners.front(), from), 0.3f);
    EXPECT_LT(platform::Distance(corners.back(), to), 0.3f);
    // Round an end of the wall: at least 2 x sqrt(15^2 + 10^2) = 36 m, against 20 m straight.
    EXPECT_GT(PathLength(corners), 35.0f) << "length " << PathLength(corners);
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_FALSE(InsideWall(corners[i])) << "corner " << i << " at " << corners[i].x << ", " << corners[i].z;
        if (i > 0) {
            // Good corners are not enough: a leg can join two points outside the wall and still
            // run through it.
            EXPECT_FALSE(CrossesWall(corners[i - 1], corners[i])) << "segment " << i << " cuts the wall";
        }
    }
}

TEST(NavMesh, PathAcrossManyTilesIsStraight) {
    // 120 m of open ground is seven tiles wide; a path across must join them without detours.
    NavMeshBuilder b;
    b.AddGround(0, 0, 120, 120);
    std::optional<NavMesh> mesh = b.Build();
    ASSERT_TRUE(mesh);
    // Six tiles a side, one fewer than the seven worked out above, which leaves slack but still
    // makes the path cross many tile borders.
    EXPECT_GE(mesh->TileCount(), 36);
    std::vector<Vec3> corners;
    ASSERT_EQ(mesh->FindPath({2, 0, 2}, {118, 0, 117}, corners), NavPathStatus::Complete);
    // sqrt(116^2 + 115^2) is about 163.3 m. The half metre of tolerance leaves no room for a
    // detour at each tile border.
    const float straight = platform::Distance(Vec3{2, 0, 2}, Vec3{118, 0, 117});
    EXPECT_NEAR(PathLength(corners), straight, 0.5f);
}

TEST(NavMesh, PathToAnUnreachableRoofIsPartial) {
    NavMeshBuilder b = YardBuilder();
    b.AddBox({2, 0, 30}, {10, 6, 38});  // a block whose flat roof is walkable but can't be climbed to
    std::optional<NavMesh> mesh = b.Build();
    ASSERT_TRUE(mesh);
    std::vector<Vec3> corners;
    // Both ends have mesh near them here, but nothing joins the roof to the ground, so the answer
    // is the part of the way that can be walked.
    EXPECT_EQ(mesh->FindPath({20, 0, 30}, {6, 6, 34}, corners), NavPathStatus::Partial);
    ASSERT_FALSE(corners.empty());
    EXPECT_LT(corners.back().y, 0.5f) << "the path stays on the ground";
    // z 80 is 40 m past the yard's edge. `corners` still holds the partial path from above, so
    // finding it empty afterwards shows that a failed query clears it.
    EXPECT_EQ(mesh->FindPath({20, 0, 30}, {20, 0, 80}, corners), NavPathStatus::NoEnd);
    EXPECT_TRUE(corners.empty());
    // A start without mesh has a status of its own, even though the end is a good point.
    EXPECT_EQ(mesh->FindPath({20, 0, -80}, {20, 0, 30}, corners), NavPathStatus::NoStart);
}

TEST(NavMeshBuilder, CornersInEitherOrderGiveTheSameMesh) {
    // Swapped corners must not turn the ground upside down or the wall inside out.
    NavMeshBuilder swapped;
    swapped.AddGround(kYard, kYard, 0, 0);
    // All three axes are reversed: the corner with the larger x and z comes first, and the top at
    // y 3 comes before the bottom at y 0.
    swapped.AddBox({kWallX1, 3, kWallZ1}, {kWallX0, 0, kWallZ0});
    std::optional<NavMesh> mesh = swapped.Build();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->PolygonCount(), Yard().PolygonCount());
    std::vector<Vec3> a, b;
    ASSERT_EQ(mesh->FindPath({20, 0, 10}, {20, 0, 30}, a), NavPathStatus::Complete);
    ASSERT_EQ(Yard().FindPath({20, 0, 10}, {20, 0, 30}, b), NavPathStatus::Complete);
    // Compared with == and no tolerance: the order of the corners must leave no trace in the path.
    EXPECT_EQ(a, b);
}

TEST(NavMesh, StepsUpToTheClimbHeightAreWalked) {
    // A raised platform along the north half of a 20 m square; the default climb is 0.4 m.
    struct Case {
        // Top of the platform above the ground. 0.4 sits exactly on the climb limit and must still
        // be walked, so the limit is inclusive; 0.8 is twice the limit.
        float height;
        NavPathStatus expect;
    } cases[] = {{0.2f, NavPathStatus::Complete}, {0.4f, NavPathStatus::Complete}, {0.8f, NavPathStatus::Partial}};
    for (const Case& c : cases) {
        NavMeshBuilder b;
        b.AddGround(0, 0, 20, 20);
        // The box stands on the ground from z 10 to 20 and spans its full width, so its face at z
        // 10 is a step that can't be walked round.
        b.AddBox({0, 0, 10}, {20, c.height, 20});
        std::optional<NavMesh> mesh = b.Build();
        ASSERT_TRUE(mesh);
        std::vector<Vec3> corners;
        EXPECT_EQ(mesh->FindPath({10, 0, 5}, {10, c.height, 15}, corners), c.expect) << "step " << c.height << " m";
        if (c.expect == NavPathStatus::Complete) {
            // A complete path must end up on the platform, not on the ground underneath it.
            EXPECT_NEAR(corners.back().y, c.height, 0.05f);
        }
    }
}

// Placed boxes: a wall 2 m thick from z 5 to 35 across the middle of the yard, put
// there by rotation, scale, mirroring or a centre offset. Crossing from west to east
// means going round one of its ends.
TEST(NavMeshBuilder, PlacedBoxesFollowTheirPlacement) {
    using platform::Mat4;
    using platform::NavSurface;
    using platform::Quat;
    struct Case {
        const char* what;
        Mat4 placement;
        // Both are measured in the box's own frame, before the placement acts. In the first row
        // the 30 m along x are turned to run along z, from 5 to 35; in the second a unit length
        // times the scale of 30 covers the same span.
        Vec3 center, size;
    } cases[] = {
        {"turned a quarter about y", Mat4::TRS({20, 1.5f, 20}, Quat::Euler({0, 90, 0}), {1, 1, 1}), {}, {30, 3, 2}},
        {"a unit box scaled", Mat4::TRS({20, 1.5f, 20}, {}, {2, 3, 30}), {}, {1, 1, 1}},
        {"mirrored by a negative scale", Mat4::TRS({20, 1.5f, 20}, {}, {-2, 3, 30}), {}, {1, 1, 1}},
        {"placed by its centre", Mat4{}, {20, 1.5f, 20}, {2, 3, 30}},
    };
    for (const Case& c : cases) {
        NavMeshBuilder b;
        b.AddGround(0, 0, kYard, kYard);
        b.AddBox(c.placement, c.center, c.size, NavSurface::Obstacle);
        std::optional<NavMesh> mesh = b.Build();
        ASSERT_TRUE(mesh) << c.what;
        std::vector<Vec3> corners;
        ASSERT_EQ(mesh->FindPath({10, 0, 20}, {30, 0, 20}, corners), NavPathStatus::Complete) << c.what;
        // The ends of the wall are 15 m to either side of the start, so the way round is about 36
        // m whichever is taken, against 20 m straight through.
        EXPECT_GT(PathLength(corners), 35.0f) << c.what << ": round an end, not through";
        EXPECT_FALSE(WalkableAt(*mesh, {20, 0, 20})) << c.what << ": nothing walkable inside";
        // The yard's own wall does carry mesh on its top, as the NearestPoint test shows; a box
        // placed as an Obstacle must not.
        EXPECT_FALSE(WalkableAt(*mesh, {20, 3, 20})) << c.what << ": nor on top";
        const platform::NavRaycastHit hit = mesh->Raycast({10, 0, 20}, {30, 0, 20});
        EXPECT_TRUE(hit.hit) << c.what;
        // The west face is at x 19, half of 2 m short of the centre at 20, and the mesh ends 0.6 m
        // before it, so the ray stops near 18.4. The tolerance is a little over one 0.3 m cell.
        EXPECT_NEAR(hit.point.x, 19 - 0.6f, 0.35f) << c.what;
        // The wall ends at z 35 and its margin at about 35.6, so z 37 is clear of both.
        EXPECT_TRUE(WalkableAt(*mesh, {20, 0, 37})) << c.what << ": open past its end";
    }
}

TEST(NavMeshBuilder, PlacedBoxSurfaces) {
    using platform::Mat4;
    using platform::NavSurface;
    using platform::Quat;
    // Builds the yard's ground plus whatever `add` puts on it. The check inside is an EXPECT
    // because ASSERT macros need a function returning void; callers must therefore ASSERT the
    // result before they dereference it.
    auto build = [](auto&& add) {
        NavMeshBuilder b;
        b.AddGround(0, 0, kYard, kYard);
        add(b);
        std::optional<NavMesh> mesh = b.Build();
        EXPECT_TRUE(mesh);
        return mesh;
    };
    std::vector<Vec3> corners;

    // A kerb 0.3 m high right across the yard: walkable it is a step, an obstacle it is a barrier.
    for (NavSurface surface : {NavSurface::Walkable, NavSurface::Obstacle}) {
        const bool walkable = surface == NavSurface::Walkable;
        // At 0.3 m the kerb is below the default climb of 0.4 m, so the surface kind alone
        // decides. Centred at y 0.15 it stands on the ground, and its 40 m reach both sides of the
        // yard, leaving no way round.
        auto mesh = build([&](NavMeshBuilder& b) { b.AddBox(Mat4{}, {20, 0.15f, 20}, {40, 0.3f, 2}, surface); });
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->FindPath({20, 0, 10}, {20, 0, 30}, corners),
                  walkable ? NavPathStatus::Complete : NavPathStatus::Partial)
            << (walkable ? "walkable" : "obstacle");
        if (walkable) {
            // Straight over the kerb from z 10 to 30; going up and down 0.3 m must add less than
            // half a metre.
            EXPECT_NEAR(PathLength(corners), 20, 0.5f);
        }
    }

    // A platform 1 m high, turned and mirrored: walkable on top, solid inside; as an
    // obstacle nothing on it or in it is walkable.
    const Mat4 platformAt = Mat4::TRS({20, 0.5f, 20}, Quat::Euler({0, 30, 0}), {-1, 1, 1});
    // The scale of -1 in the placement reverses the winding of any triangle carried through it, so
    // without a correction the top would face down and not be walkable.
    auto walkable = build([&](NavMeshBuilder& b) { b.AddBox(platformAt, {}, {10, 1, 10}, NavSurface::Walkable); });
    ASSERT_TRUE(walkable);
    // This asks for mesh, not for a way up: 1 m is more than the climb limit, so the top is an
    // island.
    EXPECT_TRUE(WalkableAt(*walkable, {20, 1, 20}));
    EXPECT_FALSE(WalkableAt(*walkable, {20, 0, 20})) << "solid inside";
    auto obstacle = build([&](NavMeshBuilder& b) { b.AddBox(platformAt, {}, {10, 1, 10}, NavSurface::Obstacle); });
    ASSERT_TRUE(obstacle);
    EXPECT_FALSE(WalkableAt(*obstacle, {20, 1, 20}));
    EXPECT_FALSE(WalkableAt(*obstacle, {20, 0, 20}));

    // A flat box is ground: a 20 m square turned 45 degrees, with nothing else.
    NavMeshBuilder flat;
    // The sides lie 10 m from the centre, so after the turn the corners reach 10 x sqrt(2) = 14.1
    // m along the axes. (20, 32) is 12 m towards a corner, which an unturned square would not
    // cover; (30, 30) is 14.1 m out in a direction where the edge is only 10 m away.
    flat.AddBox(Mat4::TRS({20, 0, 20}, Quat::Euler({0, 45, 0}), {1, 1, 1}), {}, {20, 0, 20}, NavSurface::Walkable);
    std::optional<NavMesh> diamond = flat.Build();
    ASSERT_TRUE(diamond);
    EXPECT_TRUE(WalkableAt(*diamond, {20, 0, 32})) << "inside, towards a corner";
    EXPECT_FALSE(WalkableAt(*diamond, {30, 0, 30})) << "outside, beyond an edge";
}

TEST(NavMesh, NearestPoint) {
    const NavMesh& mesh = Yard();
    // Expected edges are the geometry less the 0.6 m margin: the wall's side at z 19 gives 18.4
    // and the yard's edge at z 40 gives 39.4. The query inside the wall is at z 19.5, not 20, so
    // that one side is clearly the nearer.
    struct Case {
        const char* what;
        Vec3 query;
        Vec3 extents;
        bool found;
        Vec3 expect;  // when found: within 0.35 m horizontally and 5 cm vertically
    } cases[] = {
        {"on the ground", {10, 0, 10}, NavMesh::kDefaultSearchExtents, true, {10, 0, 10}},
        {"a metre above it", {10, 1, 10}, NavMesh::kDefaultSearchExtents, true, {10, 0, 10}},
        {"inside the wall, pushed out past its side and the agent radius", {20, 0, 19.5f}, {2, 4, 2}, true,
         {20, 0, 18.4f}},
        {"off the edge of the yard", {20, 0, 41}, NavMesh::kDefaultSearchExtents, true, {20, 0, 39.4f}},
        {"above the top of the wall", {20, 3.5f, 20}, {1, 1, 1}, true, {20, 3, 20}},
        {"far beyond the search box", {20, 0, 60}, NavMesh::kDefaultSearchExtents, false, {}},
        {"not a number", {std::nanf(""), 0, 10}, NavMesh::kDefaultSearchExtents, false, {}},
    };
    for (const Case& c : cases) {
        std::optional<Vec3> p = mesh.NearestPoint(c.query, c.extents);
        ASSERT_EQ(p.has_value(), c.found) << c.what;
        // The ASSERT above has already matched this with c.found, so an empty answer is the
        // expected one and there is nothing to compare.
        if (!p) continue;
        EXPECT_NEAR(p->x, c.expect.x, 0.35f) << c.what;
        EXPECT_NEAR(p->z, c.expect.z, 0.35f) << c.what;
        EXPECT_NEAR(p->y, c.expect.y, 0.05f) << c.what << ": the mesh lies on the surface, not a cell above";
    }
}

TEST(NavMesh, RaycastStopsAtTheWall) {
    const NavMesh& mesh = Yard();
    platform::NavRaycastHit blocked = mesh.Raycast({20, 0, 10}, {20, 0, 30});
    ASSERT_TRUE(blocked.hit);
    // The walkable edge is the wall's side less the agent radius (0.6 m at 0.3 m cells).
    EXPECT_NEAR(blocked.point.z, kWallZ0 - 0.6f, 0.35f);
    // The fraction is the share of the 20 m ray that was covered: a stop at z 18.4 gives (18.4 -
    // 10) / 20 = 0.42.
    EXPECT_NEAR(blocked.fraction, (blocked.point.z - 10) / 20, 1e-3f);
    // The normal points out of the wall, back towards the start of the ray.
    EXPECT_NEAR(blocked.normal.z, -1, 0.05f);

    platform::NavRaycastHit clear = mesh.Raycast({2, 0, 10}, {2, 0, 30});
    EXPECT_FALSE(clear.hit) << "past the wall's end the way is open";
    // Compared exactly: a ray that meets nothing reports the whole length as 1.
    EXPECT_EQ(clear.fraction, 1);
}

TEST(NavMeshBuilder, BadInputFailsWithOneClearLine) {
    // Clockwise seen from above, so it faces up. Rows below repeat these vertices where an index
    // or a number is the thing being refused.
    const Vec3 tri[3] = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}};
    const int one[3] = {0, 1, 2};
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so each row declares its
        // own arrays instead of using `tri` and `one`.
        void (*setUp)(NavMeshBuilder&);
        const char* message;
    } cases[] = {
        {"no geometry", [](NavMeshBuilder&) {}, "no triangles to build from"},
        {"index out of range",
         [](NavMeshBuilder& b) {
             const Vec3 v[3] = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}};
             const int idx[3] = {0, 1, 3};
             b.AddTriangles(v, idx);
         },
         "index 3 is outside the 3 vertices"},
        {"negative index",
         [](NavMeshBuilder& b) {
             const Vec3 v[3] = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}};
             const int idx[3] = {0, -1, 2};
             b.AddTriangles(v, idx);
         },
         "index -1 is outside"},
        {"a partial triangle",
         [](NavMeshBuilder& b) {
             const Vec3 v[3] = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}};
             const int idx[4] = {0, 1, 2, 0};
             b.AddTriangles(v, idx);
         },
         "4 indices in one AddTriangles call are not whole triangles"},
        {"a vertex that is not a number",
         [](NavMeshBuilder& b) {
             const Vec3 v[3] = {{0, 0, 0}, {0, std::nanf(""), 10}, {10, 0, 0}};
             const int idx[3] = {0, 1, 2};
             b.AddTriangles(v, idx);
         },
         "vertex 1 is not a finite position"},
        {"a box corner that is not a number",
         [](NavMeshBuilder& b) { b.AddBox({0, 0, 0}, {std::nanf(""), 1, 1}); }, "AddBox corner is not a finite"},
        {"a placed box that is not a number",
         [](NavMeshBuilder& b) {
             // This ground would build by itself, so the failure has to come from the box added
             // after it.
             b.AddGround(0, 0, 10, 10);
             b.AddBox(platform::Mat4{}, {0, std::nanf(""), 0}, {1, 1, 1}, platform::NavSurface::Obstacle);
         },
         "a placed AddBox is not finite"},
        {"a placed box scaled to nothing",
         [](NavMeshBuilder& b) {
             b.AddGround(0, 0, 10, 10);
             // The zero is in the scale, not in the size. A size of 0 on y is valid ground, as the
             // turned square in PlacedBoxSurfaces shows, but a placement that flattens an axis is
             // refused.
             b.AddBox(platform::Mat4::TRS({5, 0, 5}, {}, {1, 0, 1}), {}, {1, 1, 1}, platform::NavSurface::Walkable);
         },
         "squashed flat by its placement"},
        {"cell size zero",
         [](NavMeshBuilder& b) {
             b.AddGround(0, 0, 10, 10);
             // The other settings keep their defaults, so cellSize is the one value that can be
             // refused.
             NavBuildSettings s;
             s.cellSize = 0;
             b.SetSettings(s);
         },
         "setting cellSize = 0 is out of range"},
        {"a far stray vertex: too many tiles",
         [](NavMeshBuilder& b) {
             b.AddGround(0, 0, 10, 10);
             // Near 1e7 a float moves in steps of 1, so the far square keeps its 1 m sides. Both
             // squares are tiny; the distance between them is what calls for so many tiles.
             b.AddGround(1e7f, 1e7f, 1e7f + 1, 1e7f + 1);
         },
         "more than 16384 tiles"},
        {"nothing walkable: a wall standing alone",
         [](NavMeshBuilder& b) {
             // A quad standing upright in the plane z = 0. Its indices and vertices are valid, so
             // it gets past the input checks and fails for want of ground.
             const Vec3 v[4] = {{0, 0, 0}, {0, 5, 0}, {10, 5, 0}, {10, 0, 0}};
             const int idx[6] = {0, 1, 2, 0, 2, 3};
             b.AddTriangles(v, idx);
         },
         "gives walkable ground"},
        {"nothing walkable: ground facing down",
         [](NavMeshBuilder& b) {
             const Vec3 v[4] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
             const int idx[6] = {0, 1, 2, 0, 2, 3};  // counter-clockwise from above: faces down
             b.AddTriangles(v, idx);
         },
         "gives walkable ground"},
    };
    for (const Case& c : cases) {
        testing_support::LogCapture log;
        NavMeshBuilder b;
        // The capture is already running and is read after Build(), so a complaint counts
        // whichever of the two calls logs it.
        c.setUp(b);
        EXPECT_FALSE(b.Build()) << c.what;
        EXPECT_EQ(log.Lines(), 1u) << c.what;
        EXPECT_EQ(log.Count(c.message), 1u) << c.what << ": expected a line containing \"" << c.message << "\"";
        EXPECT_TRUE(log.Contains("no navigation mesh built")) << c.what;
    }
    // The good triangle on its own still builds: the failures above are the input's.
    NavMeshBuilder ok;
    ok.AddTriangles(tri, one);
    EXPECT_TRUE(ok.Build());
}

TEST(NavMeshBuilder, ContentHashFollowsEveryInput) {
    // YardBuilder() gives a fresh builder on each call, so every variant made from it below
    // differs from this one by a single change.
    const NavMeshBuilder base = YardBuilder();
    const uint64_t h = base.ContentHash();
    EXPECT_EQ(YardBuilder().ContentHash(), h) << "same input, same hash";
    EXPECT_EQ(Yard().ContentHash(), h) << "the mesh carries its input's hash";

    NavMeshBuilder moved = YardBuilder();
    // The extra square lies inside the yard's ground and adds no area, so the hash has to follow
    // the input and not the outline it makes.
    moved.AddGround(0, 0, 1, 1);
    EXPECT_NE(moved.ContentHash(), h) << "more geometry";

    NavMeshBuilder climb = YardBuilder();
    NavBuildSettings s;
    s.agentMaxClimb = 0.5f;
    climb.SetSettings(s);
    EXPECT_NE(climb.ContentHash(), h) << "a setting";

    // A placed box is more than its triangles: what it is counts too.
    NavMeshBuilder plain, wall, floor;
    plain.AddBox({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    wall.AddBox(platform::Mat4{}, {}, {1, 1, 1}, platform::NavSurface::Obstacle);
    floor.AddBox(platform::Mat4{}, {}, {1, 1, 1}, platform::NavSurface::Walkable);
    // The same unit cube, once by its corners and once by centre and size: the vertices match, so
    // the difference in hash must come from the kind of box.
    EXPECT_EQ(plain.Vertices(), wall.Vertices());
    EXPECT_NE(plain.ContentHash(), wall.ContentHash());
    EXPECT_NE(wall.ContentHash(), floor.ContentHash()) << "a placed box's surface";

    // Two triangles that differ only in index order.
    const Vec3 v[3] = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}};
    // The second order is the first rotated by one place, so both name the same triangle with the
    // same winding. The hash still tells them apart, since it covers the indices as given.
    const int a[3] = {0, 1, 2}, b[3] = {1, 2, 0};
    NavMeshBuilder ta, tb;
    ta.AddTriangles(v, a);
    tb.AddTriangles(v, b);
    EXPECT_NE(ta.ContentHash(), tb.ContentHash()) << "indices";

    // -0 and +0 give the same mesh and so the same hash.
    const Vec3 neg[3] = {{-0.0f, 0, 0}, {0, 0, 10}, {10, 0, 0}};
    NavMeshBuilder tn;
    tn.AddTriangles(neg, a);
    // The two zeros are equal under == but differ in their sign bit, so a hash over the raw bytes
    // would tell them apart.
    EXPECT_EQ(tn.ContentHash(), ta.ContentHash());
}

TEST(NavMesh, SaveAndLoadRoundTrip) {
    const NavMesh& mesh = Yard();
    const std::vector<uint8_t> bytes = mesh.Save();
    std::optional<NavMesh> loaded = NavMesh::Load(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->ContentHash(), mesh.ContentHash());
    EXPECT_EQ(loaded->TileCount(), mesh.TileCount());
    EXPECT_EQ(loaded->PolygonCount(), mesh.PolygonCount());
    EXPECT_EQ(loaded->Settings().agentRadius, mesh.Settings().agentRadius);
    EXPECT_EQ(loaded->BoundsMax(), mesh.BoundsMax());

    std::vector<Vec3> a, b;
    ASSERT_EQ(mesh.FindPath({20, 0, 10}, {20, 0, 30}, a), NavPathStatus::Complete);
    ASSERT_EQ(loaded->FindPath({20, 0, 10}, {20, 0, 30}, b), NavPathStatus::Complete);
    // Matching counts would not show that the tiles are still joined up; an identical path round
    // the wall does.
    EXPECT_EQ(a, b);
    EXPECT_EQ(loaded->Save(), bytes) << "saving a loaded mesh gives the same bytes";
}

TEST(NavMesh, DamagedBytesAreRefusedWithOneLine) {
    const std::vector<uint8_t> good = Yard().Save();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut in half", {good.begin(), good.begin() + long(good.size() / 2)}},
        {"last byte missing", {good.begin(), good.end() - 1}},
        {"one bit flipped in a tile", good},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!', '!', '!'}},
    };
    // Index 3 is the bit-flip row and must follow it if rows are added above. The length stays
    // right, so the damage can be noticed only from the content.
    cases[3].bytes[good.size() / 2] ^= 0x10;
    for (const Case& c : cases) {
        testing_support::LogCapture log;
        EXPECT_FALSE(NavMesh::Load(c.bytes)) << c.what;
        EXPECT_EQ(log.Count("saved mesh of"), 1u) << c.what;
        EXPECT_EQ(log.Lines(), 1u) << c.what;
    }
}

// 64-bit FNV-1a, the checksum Save() puts in the last eight bytes.
void Reseal(std::vector<uint8_t>& bytes) {
    uint64_t h = 14695981039346656037ull;
    // The condition leaves out the last eight bytes and, unlike size() - 8, can't wrap for a short
    // buffer. The copy below does need at least eight bytes.
    for (size_t i = 0; i + 8 < bytes.size(); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    std::memcpy(bytes.data() + bytes.size() - 8, &h, 8);
}

TEST(NavMesh, ResealedDamageToHeadersNeverCrashes) {
    // Damage that the checksum can't catch (the bytes are resealed): every byte of the
    // file header and of the first tile's header in turn. Load may accept a changed
    // bound or id, but a count or size that disagrees with the data must be refused
    // before Detour walks the sections it describes.
    const std::vector<uint8_t> good = Yard().Save();
    int refused = 0;
    for (size_t at = 0; at < 300 && at + 8 < good.size(); ++at) {
        // A new copy each time keeps the damage to one byte, so a refusal can be put down to that
        // byte.
        std::vector<uint8_t> bytes = good;
        // XOR with a value other than zero changes the byte whatever it held.
        bytes[at] ^= 0x5A;
        Reseal(bytes);
        testing_support::LogCapture log;
        if (!NavMesh::Load(bytes)) {
            ++refused;
            // A load that succeeds is allowed here; a refusal must still explain itself in one
            // line.
            EXPECT_EQ(log.Lines(), 1u) << "byte " << at;
        }
    }
    // At most 300 bytes are tried. The bound is loose because some changes may be accepted, but it
    // fails if the header checks stop working altogether.
    EXPECT_GT(refused, 50) << "counts, sizes, ids and versions are checked";
}

} // namespace
