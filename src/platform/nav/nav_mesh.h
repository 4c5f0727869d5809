#pragma once
// Walkable surfaces for characters: a navigation mesh built from triangle
// geometry, with the queries game code needs (nearest point, paths, casts).
//
// The builder takes plain triangles (ground, buildings as boxes, props) and
// keeps what a character of the configured size can stand on and reach. The
// mesh is built in square tiles, which keeps each piece of work small: a city
// block builds in a fraction of a second.
// Coordinates are world units (metres), +Y up.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace platform {

/// How the walkable surface is measured out. The defaults suit human-sized
/// characters in a city: cells of 0.3 m, kerbs and steps up to 0.4 m climbed.
struct NavBuildSettings {
    float agentRadius = 0.5f;    // metres kept clear of walls and drops
    float agentHeight = 2.0f;    // metres of headroom a walkable spot needs
    float agentMaxClimb = 0.4f;  // metres: steps up to this height are walked over
    float agentMaxSlope = 45.0f; // degrees: steeper triangles are not walkable
    float cellSize = 0.3f;       // metres, horizontal sampling; smaller is finer and slower
    float cellHeight = 0.2f;     // metres, vertical sampling
    int tileSize = 64;           // cells along a tile's side (64 x 0.3 m = 19.2 m)
    float maxEdgeLength = 12.0f; // metres; longer outline edges are split
    float minRegionSize = 8.0f;  // cells (side of a square): smaller isolated patches are dropped
};

/// How far a path got.
enum class NavPathStatus : uint8_t {
    Complete,     // the path reaches the requested end
    Partial,      // the end can't be reached; the path goes to the nearest reachable point
    NoStart,      // no mesh near the start within the search extents
    NoEnd,        // no mesh near the end within the search extents
};

/// Where a cast along the mesh surface stopped.
struct NavRaycastHit {
    bool hit = false;    // false: the segment stays on the mesh all the way
    float fraction = 1;  // 0..1 along the segment where it left the mesh (1 without a hit)
    Vec3 point;          // the stop point (the segment's end without a hit)
    Vec3 normal;         // horizontal unit normal of the edge that was hit; zero without a hit
};

/// What a placed box is to the characters (NavMeshBuilder::AddBox with a placement).
enum class NavSurface : uint8_t {
    Walkable,  // ground, a floor, a platform: its top is walked on, its inside is solid
    Obstacle,  // a wall, a crate, a car: nothing on it or inside it is walkable
};

class NavMesh;

/// Collects geometry and settings, then builds a NavMesh.
///
/// Triangles face up when their corners run clockwise seen from above (the
/// scenes' winding); only the upward side of a triangle is walkable. The builder
/// sees surfaces, not volumes: a closed mesh added as triangles is hollow, and
/// the ground inside it stays walkable (an island nothing can walk to). Blocks
/// added with AddBox are solid.
class NavMeshBuilder {
public:
    explicit NavMeshBuilder(const NavBuildSettings& settings = {});

    /// Appends triangles: three indices per triangle, into this call's `vertices`. A bad
    /// call (an index out of range, a partial triangle) adds nothing and makes Build()
    /// fail, saying why.
    void AddTriangles(std::span<const Vec3> vertices, std::span<const int> indices);
    /// Appends a solid axis-aligned box between the corners `min` and `max` (in either
    /// order): 12 triangles facing outward, and nothing walkable inside. For buildings
    /// and other obstacles; its top is walkable if wide enough (a low one is a step).
    void AddBox(Vec3 min, Vec3 max);
    /// Appends a solid box placed by `placement` (an object's local-to-world matrix: position,
    /// rotation and scale): in that local space it spans `center` ± `size` / 2. A size of 0
    /// along local Y gives a flat rectangle (its upper side only); negative sizes count as
    /// their length. Walkable: as the axis-aligned AddBox, its top is walkable where level
    /// enough and its inside is solid. Obstacle: nothing on or inside its footprint is
    /// walkable, and ground under a raised one is walkable only with the agent's headroom.
    /// A box that isn't finite adds nothing and makes Build() fail, saying why.
    void AddBox(const Mat4& placement, Vec3 center, Vec3 size, NavSurface surface);
    /// Appends a flat rectangle at height `y` between x0 and x1 and between z0 and z1 (in
    /// either order), facing up: ground.
    void AddGround(float x0, float z0, float x1, float z1, float y = 0.0f);
    /// Drops the geometry collected so far; the settings stay.
    void Clear();

    const std::vector<Vec3>& Vertices() const { return vertices_; }
    const std::vector<int>& Indices() const { return indices_; }
    const NavBuildSettings& Settings() const { return settings_; }
    void SetSettings(const NavBuildSettings& settings) { settings_ = settings; }

    /// 64-bit FNV-1a over the vertices, indices and settings (and the builder's
    /// format version). Equal hashes mean Build() would give the same mesh, so a
    /// caller can keep a saved mesh keyed by it. Cost: one pass over the input.
    uint64_t ContentHash() const;

    /// Builds the mesh. Bad input (no triangles, an index out of range, a vertex
    /// that isn't finite, settings out of range) or geometry with no walkable
    /// surface logs one line saying why and returns nothing.
    /// Tiles are built on up to 8 threads; the result doesn't depend on how many.
    /// Cost: a 200 x 200 m city block takes about 50 ms on a desktop with 8 cores
    /// (about 0.3 s on one core); allocates freely.
    std::optional<NavMesh> Build() const;

private:
    /// What is wrong with the settings or the geometry given, before anything is built; "" when nothing.
    std::string InputProblem() const;

    NavBuildSettings settings_;
    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
    std::vector<Vec3> boxes_;  // min, max of each AddBox block, emptied of walkable ground

    // A placed box's footprint seen from above, emptied of walkable ground between two heights.
    struct Solid {
        Vec3 outline[8];   // convex, in order; y unused
        int corners = 0;
        float bottom = 0;  // metres
        float top = 0;     // metres: the top face's lowest corner (walkable) or the highest corner (obstacle)
        bool obstacle = false;
    };
    std::vector<Solid> solids_;
    std::vector<int> blockedTriangles_;  // first, count pairs of triangles that are never walkable
    std::string problem_;  // first bad AddTriangles call, reported by Build()
};

/// A built navigation mesh and its queries. Move-only.
///
/// The mesh follows the surface to within half a cellHeight; flat ground and
/// flat roofs a whole number of cells above the lowest vertex lie exactly on it.
/// Queries share one scratch area, so they run on one thread at a time; none
/// of them allocates once the mesh exists.
class NavMesh {
public:
    NavMesh(NavMesh&&) noexcept;
    NavMesh& operator=(NavMesh&&) noexcept;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;
    ~NavMesh();

    /// Default half-size of the box searched around a point for the mesh, metres.
    static constexpr Vec3 kDefaultSearchExtents{2.0f, 4.0f, 2.0f};

    /// The point on the mesh nearest to `point` within the box `point ± extents`;
    /// nothing when no mesh lies in that box.
    std::optional<Vec3> NearestPoint(Vec3 point, Vec3 extents = kDefaultSearchExtents) const;

    /// The corners of the shortest path from `from` to `to`, both first moved onto the
    /// mesh (within `extents`), into `corners` (cleared first; its capacity is reused):
    /// the start, each turn, then the end. Partial: the end is unreachable and the path
    /// leads to the reachable point nearest it. NoStart/NoEnd leave `corners` empty.
    /// Cost: an A* search over the polygons between the two; long paths are capped at
    /// 4096 polygons and 256 corners, and then end short (Partial).
    NavPathStatus FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners,
                           Vec3 extents = kDefaultSearchExtents) const;

    /// Walks the straight segment from `from` (moved onto the mesh) towards `to` over
    /// the surface and reports where it first crosses a boundary (a wall or a drop).
    /// Heights are taken along the segment, so use it for "can I walk straight there".
    /// No mesh near `from`: a hit at fraction 0. Cheap: visits only the polygons crossed.
    NavRaycastHit Raycast(Vec3 from, Vec3 to) const;

    /// The hash of the input this mesh was built from (see NavMeshBuilder::ContentHash).
    uint64_t ContentHash() const;
    const NavBuildSettings& Settings() const;
    /// Bounds of the input geometry.
    Vec3 BoundsMin() const;
    Vec3 BoundsMax() const;
    int TileCount() const;
    int PolygonCount() const;

    /// The mesh as bytes, to cache on disk next to its content hash. The bytes are for
    /// this build of the game on this kind of device (native byte order).
    std::vector<uint8_t> Save() const;
    /// A mesh from Save()'s bytes. Damaged, truncated or foreign bytes log one line and
    /// return nothing; they never crash.
    static std::optional<NavMesh> Load(std::span<const uint8_t> bytes);

private:
    struct Impl;
    friend struct NavMeshAccess;
    friend class NavMeshBuilder;
    explicit NavMesh(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

/// Heap blocks the navigation library has taken since the module was first used:
/// the debug overlay's allocation counter, and the check that a running crowd takes none.
uint64_t NavAllocationCount();

} // namespace platform
