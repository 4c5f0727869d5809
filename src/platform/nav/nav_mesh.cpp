#include "platform/nav/nav_mesh.h"

#include "platform/core/log.h"
#include "platform/nav/nav_detail.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

namespace platform {
namespace {

// Bumped whenever a change here would build a different mesh from the same
// input, so hashes (and the meshes cached under them) from older builds miss.
constexpr uint32_t kBuilderVersion = 1;
constexpr uint32_t kSaveMagic = 0x56414E56;  // "VNAV" read as little-endian bytes
constexpr uint32_t kSaveVersion = 1;

constexpr unsigned short kWalkFlag = 1;      // every walkable polygon carries it; the filter wants it
constexpr int kMaxTileBits = 14;             // 32-bit polygon ids: tile + polygon bits <= 22
constexpr int kMaxPathPolys = 4096;
constexpr int kMaxPathCorners = 256;
constexpr int kQueryNodes = 4096;

std::atomic<uint64_t> gNavAllocations{0};

void* CountedDetourAlloc(size_t size, dtAllocHint) {
    gNavAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void* CountedRecastAlloc(size_t size, rcAllocHint) {
    gNavAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void PlainFree(void* p) { std::free(p); }

const float* F(const Vec3& v) { return &v.x; }
Vec3 V(const float* f) { return {f[0], f[1], f[2]}; }

// Hashing and byte streams

// 64-bit FNV-1a. Values are fed as little-endian bytes so a hash means the same
// thing on every device.
struct Fnv1a {
    uint64_t h = 14695981039346656037ull;
    void Byte(uint8_t b) { h = (h ^ b) * 1099511628211ull; }
    void Bytes(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i) Byte(p[i]);
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) Byte(uint8_t(v >> (8 * i)));
    }
    void I32(int v) { U32(uint32_t(v)); }
    // -0 and +0 build the same mesh, so they hash the same.
    void F32(float f) { U32(std::bit_cast<uint32_t>(f == 0.0f ? 0.0f : f)); }
};

void HashSettings(Fnv1a& h, const NavBuildSettings& s) {
    h.F32(s.agentRadius);
    h.F32(s.agentHeight);
    h.F32(s.agentMaxClimb);
    h.F32(s.agentMaxSlope);
    h.F32(s.cellSize);
    h.F32(s.cellHeight);
    h.I32(s.tileSize);
    h.F32(s.maxEdgeLength);
    h.F32(s.minRegionSize);
}

struct ByteWriter {
    std::vector<uint8_t> out;
    void Raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    template <class T> void Put(const T& v) { Raw(&v, sizeof v); }
};

struct ByteReader {
    std::span<const uint8_t> in;
    size_t at = 0;
    bool Raw(void* p, size_t n) {
        if (n > in.size() - at) return false;
        std::memcpy(p, in.data() + at, n);
        at += n;
        return true;
    }
    template <class T> bool Get(T& v) { return Raw(&v, sizeof v); }
};

void PutSettings(ByteWriter& w, const NavBuildSettings& s) {
    w.Put(s.agentRadius); w.Put(s.agentHeight); w.Put(s.agentMaxClimb); w.Put(s.agentMaxSlope);
    w.Put(s.cellSize); w.Put(s.cellHeight); w.Put(s.tileSize); w.Put(s.maxEdgeLength);
    w.Put(s.minRegionSize);
}

bool GetSettings(ByteReader& r, NavBuildSettings& s) {
    return r.Get(s.agentRadius) && r.Get(s.agentHeight) && r.Get(s.agentMaxClimb) &&
           r.Get(s.agentMaxSlope) && r.Get(s.cellSize) && r.Get(s.cellHeight) && r.Get(s.tileSize) &&
           r.Get(s.maxEdgeLength) && r.Get(s.minRegionSize);
}

// Empty when the settings can be built with; else what is wrong with them.
std::string SettingsProblem(const NavBuildSettings& s) {
    auto bad = [](float v, float lo, float hi) { return !std::isfinite(v) || v < lo || v > hi; };
    char buf[160];
    auto say = [&](const char* name, double v, const char* range) {
        std::snprintf(buf, sizeof buf, "setting %s = %g is out of range (%s)", name, v, range);
        return std::string(buf);
    };
    if (bad(s.cellSize, 0.01f, 10.0f)) return say("cellSize", s.cellSize, "0.01 to 10 m");
    if (bad(s.cellHeight, 0.01f, 10.0f)) return say("cellHeight", s.cellHeight, "0.01 to 10 m");
    if (bad(s.agentRadius, 0.0f, 100.0f)) return say("agentRadius", s.agentRadius, "0 to 100 m");
    if (bad(s.agentHeight, s.cellHeight, 100.0f)) return say("agentHeight", s.agentHeight, "cellHeight to 100 m");
    if (bad(s.agentMaxClimb, 0.0f, 100.0f)) return say("agentMaxClimb", s.agentMaxClimb, "0 to 100 m");
    if (bad(s.agentMaxSlope, 0.0f, 89.9f)) return say("agentMaxSlope", s.agentMaxSlope, "0 to 89.9 degrees");
    if (s.tileSize < 16 || s.tileSize > 1024) return say("tileSize", s.tileSize, "16 to 1024 cells");
    if (bad(s.maxEdgeLength, 0.0f, 1000.0f)) return say("maxEdgeLength", s.maxEdgeLength, "0 to 1000 m");
    if (bad(s.minRegionSize, 0.0f, 1000.0f)) return say("minRegionSize", s.minRegionSize, "0 to 1000 cells");
    return {};
}

// Recast reports failures through its context; keep the first error for our log line.
class TileContext : public rcContext {
public:
    TileContext() : rcContext(true) {}
    std::string firstError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, size_t(std::max(len, 0)));
    }
};

template <class T, void (*Free)(T*)> struct RcDeleter {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, RcDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield, RcDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, RcDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, RcDeleter<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, RcDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Tiled build

// A placed box's footprint as Recast marks it: a convex outline between two heights.
struct SolidArea {
    float verts[3 * 8] = {};
    int count = 0;
    float hmin = 0, hmax = 0;
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;  // bounds seen from above
};

// The convex outline of `n` (at most 8) points seen from above, in order, into `out`;
// returns its corner count (under 3 when the points lie on a line).
int ConvexOutline(const Vec3* points, int n, Vec3* out) {
    Vec3 p[8];
    std::copy(points, points + n, p);
    std::sort(p, p + n, [](Vec3 a, Vec3 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    auto turn = [](Vec3 o, Vec3 a, Vec3 b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); };
    Vec3 hull[16];
    int k = 0;
    for (int i = 0; i < n; ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    for (int i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    const int count = std::max(k - 1, 0);  // the last point repeats the first
    std::copy(hull, hull + count, out);
    return count;
}

struct TileResult {
    unsigned char* data = nullptr;  // Detour tile data from dtAlloc; null for a tile with nothing walkable
    int size = 0;
    int polys = 0;
    std::string error;
};

struct BuildJob {
    const NavBuildSettings* settings = nullptr;
    rcConfig base{};             // shared Recast configuration; bounds are set per tile
    const float* verts = nullptr;
    int vertCount = 0;
    const int* tris = nullptr;   // all triangles, three indices each
    const unsigned char* areas = nullptr;  // walkable or not, per triangle
    const std::vector<Vec3>* boxes = nullptr;  // solid blocks: min, max pairs
    const std::vector<SolidArea>* solids = nullptr;  // placed boxes' footprints to empty
    Vec3 bmin, bmax;
    float tileWorld = 0;         // metres along a tile's side
    int tilesX = 0, tilesZ = 0;
    std::vector<std::vector<int>> tileTris;  // triangles touching each tile (border included)
};

// Files each triangle under every tile whose bordered bounds its footprint touches.
void BucketTriangles(BuildJob& job, int triCount) {
    job.tileTris.assign(size_t(job.tilesX) * size_t(job.tilesZ), {});
    const float border = float(job.base.borderSize) * job.base.cs;
    for (int t = 0; t < triCount; ++t) {
        const int* tri = job.tris + 3 * t;
        float x0 = FLT_MAX, z0 = FLT_MAX, x1 = -FLT_MAX, z1 = -FLT_MAX;
        for (int k = 0; k < 3; ++k) {
            const float* v = job.verts + 3 * tri[k];
            x0 = std::min(x0, v[0]); x1 = std::max(x1, v[0]);
            z0 = std::min(z0, v[2]); z1 = std::max(z1, v[2]);
        }
        auto cell = [&](float w, float origin, int count) {
            return std::clamp(int(std::floor((w - origin) / job.tileWorld)), 0, count - 1);
        };
        const int tx0 = cell(x0 - border, job.bmin.x, job.tilesX), tx1 = cell(x1 + border, job.bmin.x, job.tilesX);
        const int tz0 = cell(z0 - border, job.bmin.z, job.tilesZ), tz1 = cell(z1 + border, job.bmin.z, job.tilesZ);
        for (int tz = tz0; tz <= tz1; ++tz)
            for (int tx = tx0; tx <= tx1; ++tx) job.tileTris[size_t(tz) * size_t(job.tilesX) + size_t(tx)].push_back(t);
    }
}

TileResult BuildTile(const BuildJob& job, int tx, int tz) {
    TileResult result;
    const std::vector<int>& list = job.tileTris[size_t(tz) * size_t(job.tilesX) + size_t(tx)];
    if (list.empty()) return result;

    std::vector<int> tris;
    std::vector<unsigned char> areas;
    tris.reserve(list.size() * 3);
    areas.reserve(list.size());
    for (int t : list) {
        tris.insert(tris.end(), job.tris + 3 * t, job.tris + 3 * t + 3);
        areas.push_back(job.areas[t]);
    }

    rcConfig cfg = job.base;
    const float border = float(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = job.bmin.x + float(tx) * job.tileWorld - border;
    // Recast puts a surface's top at the next cell boundary above it (a whole cell up
    // when it lies exactly on one), so flat ground would come out a cell high. With the
    // grid half a cell lower and the result moved down half a cell afterwards, surfaces
    // at whole cells from the lowest vertex (flat ground, roofs) land exactly, and
    // others within half a cell.
    const float halfCell = 0.5f * cfg.ch;
    cfg.bmin[1] = job.bmin.y - halfCell;
    cfg.bmin[2] = job.bmin.z + float(tz) * job.tileWorld - border;
    cfg.bmax[0] = job.bmin.x + float(tx + 1) * job.tileWorld + border;
    cfg.bmax[1] = job.bmax.y;
    cfg.bmax[2] = job.bmin.z + float(tz + 1) * job.tileWorld + border;

    TileContext ctx;
    auto fail = [&](const char* step) {
        result.error = ctx.firstError.empty() ? std::string(step) + " failed" : ctx.firstError;
        return result;
    };

    HeightfieldPtr solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("heightfield");
    if (!rcRasterizeTriangles(&ctx, job.verts, job.vertCount, tris.data(), areas.data(), int(areas.size()), *solid,
                              cfg.walkableClimb))
        return fail("rasterize");
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("compact heightfield");
    solid.reset();
    // Recast rasterizes surfaces, so a block's inside is hollow and the ground under
    // it looks walkable. Clear everything inside each block up to just below its top,
    // which stays walkable (steps, flat roofs).
    for (size_t i = 0; i + 1 < job.boxes->size(); i += 2) {
        const Vec3 lo = (*job.boxes)[i], hi = (*job.boxes)[i + 1];
        if (hi.x < cfg.bmin[0] || lo.x > cfg.bmax[0] || hi.z < cfg.bmin[2] || lo.z > cfg.bmax[2]) continue;
        const float top = hi.y - 2.0f * cfg.ch;
        if (top <= lo.y) continue;
        const Vec3 inner{hi.x, top, hi.z};
        rcMarkBoxArea(&ctx, F(lo), F(inner), RC_NULL_AREA, *chf);
    }
    for (const SolidArea& a : *job.solids) {
        if (a.x1 < cfg.bmin[0] || a.x0 > cfg.bmax[0] || a.z1 < cfg.bmin[2] || a.z0 > cfg.bmax[2]) continue;
        rcMarkConvexPolyArea(&ctx, a.verts, a.count, a.hmin, a.hmax, RC_NULL_AREA, *chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erode");
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");

    ContoursPtr contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return fail("contours");
    if (contours->nconts == 0) return result;

    PolyMeshPtr pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) return fail("polygon mesh");
    DetailPtr dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("detail mesh");
    if (pmesh->npolys == 0) return result;
    pmesh->bmin[1] -= halfCell;
    pmesh->bmax[1] -= halfCell;
    // Recast also lifts the detail vertices a further cell above the polygon vertices
    // they refine; Detour mixes the two, so bring them level.
    for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[3 * i + 1] -= halfCell + cfg.ch;

    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    const NavBuildSettings& s = *job.settings;
    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    p.tileX = tx;
    p.tileY = tz;
    p.tileLayer = 0;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    if (!dtCreateNavMeshData(&p, &result.data, &result.size)) {
        result.error = "packing the tile failed (too many vertices in one tile: lower tileSize)";
        return result;
    }
    result.polys = pmesh->npolys;
    return result;
}

// The size Detour's addTile expects for a tile with this header (it reads the
// sections at these offsets without checking them against the data size).
size_t ExpectedTileSize(const dtMeshHeader& h) {
    auto align = [](size_t n) { return (n + 3) & ~size_t(3); };
    auto count = [](int n) { return size_t(std::max(n, 0)); };
    return align(sizeof(dtMeshHeader)) + align(sizeof(float) * 3 * count(h.vertCount)) +
           align(sizeof(dtPoly) * count(h.polyCount)) + align(sizeof(dtLink) * count(h.maxLinkCount)) +
           align(sizeof(dtPolyDetail) * count(h.detailMeshCount)) +
           align(sizeof(float) * 3 * count(h.detailVertCount)) + align(4 * count(h.detailTriCount)) +
           align(sizeof(dtBVNode) * count(h.bvNodeCount)) +
           align(sizeof(dtOffMeshConnection) * count(h.offMeshConCount));
}

bool HeaderCountsSane(const dtMeshHeader& h) {
    return h.polyCount >= 0 && h.vertCount >= 0 && h.maxLinkCount >= 0 && h.detailMeshCount >= 0 &&
           h.detailVertCount >= 0 && h.detailTriCount >= 0 && h.bvNodeCount >= 0 && h.offMeshConCount >= 0 &&
           h.polyCount < (1 << 16) && h.vertCount < (1 << 16) && h.layer == 0;
}

} // namespace


void InstallNavAllocators() {
    static const bool installed = [] {
        dtAllocSetCustom(CountedDetourAlloc, PlainFree);
        rcAllocSetCustom(CountedRecastAlloc, PlainFree);
        return true;
    }();
    (void)installed;
}

uint64_t NavAllocationCount() { return gNavAllocations.load(std::memory_order_relaxed); }

struct NavMesh::Impl {
    dtNavMesh* nav = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    NavBuildSettings settings;
    uint64_t contentHash = 0;
    Vec3 bmin, bmax;
    int tiles = 0;
    int polygons = 0;

    // Query scratch, sized once.
    mutable std::vector<dtPolyRef> path = std::vector<dtPolyRef>(kMaxPathPolys);
    mutable std::vector<float> cornerVerts = std::vector<float>(3 * kMaxPathCorners);

    Impl() {
        filter.setIncludeFlags(kWalkFlag);
        filter.setExcludeFlags(0);
    }
    ~Impl() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(nav);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Creates the mesh object; false (with the reason in `error`) when Detour refuses.
    bool Init(const dtNavMeshParams& params, std::string& error) {
        nav = dtAllocNavMesh();
        if (!nav || dtStatusFailed(nav->init(&params))) {
            error = "the tile grid is too large for polygon ids";
            return false;
        }
        return true;
    }
    bool InitQuery(std::string& error) {
        query = dtAllocNavMeshQuery();
        if (!query || dtStatusFailed(query->init(nav, kQueryNodes))) {
            error = "could not set up mesh queries";
            return false;
        }
        return true;
    }
    dtPolyRef Nearest(Vec3 p, Vec3 extents, float* out) const {
        dtPolyRef ref = 0;
        if (!IsFinite(p) || !IsFinite(extents)) return 0;
        query->findNearestPoly(F(p), F(extents), &filter, &ref, out);
        return ref;
    }
};

dtNavMesh* NavMeshAccess::Detour(const NavMesh& mesh) { return mesh.impl_->nav; }

// NavMeshBuilder

NavMeshBuilder::NavMeshBuilder(const NavBuildSettings& settings) : settings_(settings) {}

void NavMeshBuilder::AddTriangles(std::span<const Vec3> vertices, std::span<const int> indices) {
    if (indices.size() % 3 != 0) {
        if (problem_.empty())
            problem_ = std::to_string(indices.size()) + " indices in one AddTriangles call are not whole triangles";
        return;
    }
    for (int i : indices) {
        if (i < 0 || size_t(i) >= vertices.size()) {
            if (problem_.empty())
                problem_ = "index " + std::to_string(i) + " is outside the " + std::to_string(vertices.size()) +
                           " vertices of its AddTriangles call";
            return;
        }
    }
    const int base = int(vertices_.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    indices_.reserve(indices_.size() + indices.size());
    for (int i : indices) indices_.push_back(base + i);
}

void NavMeshBuilder::AddBox(Vec3 a, Vec3 b) {
    if (!IsFinite(a) || !IsFinite(b)) {
        if (problem_.empty()) problem_ = "an AddBox corner is not a finite position";
        return;
    }
    // Sorted corners, or the faces would be wound inside out.
    const Vec3 min{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    const Vec3 max{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    const Vec3 v[8] = {
        {min.x, min.y, min.z}, {max.x, min.y, min.z}, {max.x, min.y, max.z}, {min.x, min.y, max.z},
        {min.x, max.y, min.z}, {max.x, max.y, min.z}, {max.x, max.y, max.z}, {min.x, max.y, max.z},
    };
    // Clockwise seen from outside each face, so every face's normal points out.
    static constexpr int kFaces[36] = {
        4, 7, 6, 4, 6, 5,  // top (+Y)
        0, 1, 2, 0, 2, 3,  // bottom (-Y)
        0, 4, 5, 0, 5, 1,  // front (-Z)
        2, 6, 7, 2, 7, 3,  // back (+Z)
        3, 7, 4, 3, 4, 0,  // left (-X)
        1, 5, 6, 1, 6, 2,  // right (+X)
    };
    AddTriangles(v, kFaces);
    boxes_.push_back(min);
    boxes_.push_back(max);
}

void NavMeshBuilder::AddBox(const Mat4& placement, Vec3 center, Vec3 size, NavSurface surface) {
    const Vec3 axis[3] = {{placement.m[0][0], placement.m[0][1], placement.m[0][2]},
                          {placement.m[1][0], placement.m[1][1], placement.m[1][2]},
                          {placement.m[2][0], placement.m[2][1], placement.m[2][2]}};
    const Vec3 half = Vec3{std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)} * 0.5f;
    const float det = Dot(axis[0], Cross(axis[1], axis[2]));
    const Vec3 origin = placement.TransformPoint({});
    if (!IsFinite(center) || !IsFinite(half) || !IsFinite(origin) || !std::isfinite(det)) {
        if (problem_.empty()) problem_ = "a placed AddBox is not finite (its placement, centre or size)";
        return;
    }
    if (std::fabs(det) < 1e-12f) {
        if (problem_.empty()) problem_ = "a placed AddBox is squashed flat by its placement (a scale of 0)";
        return;
    }
    // Corners in AddBox's order: bottom ring (-y) then top ring (+y).
    static constexpr float kSigns[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1},
                                           {-1, 1, -1},  {1, 1, -1},  {1, 1, 1},  {-1, 1, 1}};
    Vec3 v[8];
    for (int i = 0; i < 8; ++i) {
        const Vec3 local{center.x + kSigns[i][0] * half.x, center.y + kSigns[i][1] * half.y,
                         center.z + kSigns[i][2] * half.z};
        v[i] = placement.TransformPoint(local);
    }
    // AddBox's faces, each with the local axis it faces along and the two sizes it spans.
    struct Face {
        int tris[6];
        int axis;
        float sign;
        int spanA, spanB;
    };
    static constexpr Face kFaces[6] = {
        {{4, 7, 6, 4, 6, 5}, 1, 1, 0, 2},   {{0, 1, 2, 0, 2, 3}, 1, -1, 0, 2}, {{0, 4, 5, 0, 5, 1}, 2, -1, 0, 1},
        {{2, 6, 7, 2, 7, 3}, 2, 1, 0, 1},   {{3, 7, 4, 3, 4, 0}, 0, -1, 1, 2}, {{1, 5, 6, 1, 6, 2}, 0, 1, 1, 2},
    };
    const float extent[3] = {half.x, half.y, half.z};
    int indices[36];
    int count = 0;
    int upmost = 0;
    float upmostY = -2;
    for (int f = 0; f < 6; ++f) {
        const Face& face = kFaces[f];
        // Outward normal: the placement's two other axes crossed, flipped by a mirroring placement.
        const Vec3 n = Normalize(Cross(axis[(face.axis + 1) % 3], axis[(face.axis + 2) % 3])) *
                       (face.sign * (det < 0 ? -1.0f : 1.0f));
        if (n.y > upmostY) {
            upmostY = n.y;
            upmost = f;
        }
        if (extent[face.spanA] == 0 || extent[face.spanB] == 0) continue;  // no area
        if (face.axis == 1 && face.sign < 0 && half.y == 0) continue;      // a flat box has one side, up
        for (int k = 0; k < 6; k += 3) {
            // A mirroring placement turns the winding inside out; swap two corners back.
            indices[count++] = face.tris[k];
            indices[count++] = face.tris[det < 0 ? k + 2 : k + 1];
            indices[count++] = face.tris[det < 0 ? k + 1 : k + 2];
        }
    }
    if (count > 0) {
        const int firstTriangle = int(indices_.size() / 3);
        AddTriangles(v, std::span<const int>(indices, size_t(count)));
        if (surface == NavSurface::Obstacle) {
            blockedTriangles_.push_back(firstTriangle);
            blockedTriangles_.push_back(count / 3);
        }
    }

    // The solid part: a walkable box with height, or any obstacle (a flat one is a no-walk patch).
    if (surface == NavSurface::Walkable && half.y == 0) return;
    Solid solid;
    solid.obstacle = surface == NavSurface::Obstacle;
    solid.corners = ConvexOutline(v, 8, solid.outline);
    if (solid.corners < 3) return;  // seen edge-on from above: the triangles do the blocking
    solid.bottom = v[0].y;
    solid.top = v[0].y;
    for (const Vec3& p : v) {
        solid.bottom = std::min(solid.bottom, p.y);
        solid.top = std::max(solid.top, p.y);
    }
    if (!solid.obstacle) {
        solid.top = v[kFaces[upmost].tris[0]].y;
        for (int k = 1; k < 6; ++k) solid.top = std::min(solid.top, v[kFaces[upmost].tris[k]].y);
    }
    solids_.push_back(solid);
}

void NavMeshBuilder::AddGround(float x0, float z0, float x1, float z1, float y) {
    // Sorted, or the rectangle would face down.
    if (x0 > x1) std::swap(x0, x1);
    if (z0 > z1) std::swap(z0, z1);
    const Vec3 v[4] = {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}};
    static constexpr int kTris[6] = {0, 3, 2, 0, 2, 1};
    AddTriangles(v, kTris);
}

void NavMeshBuilder::Clear() {
    vertices_.clear();
    indices_.clear();
    boxes_.clear();
    solids_.clear();
    blockedTriangles_.clear();
    problem_.clear();
}

uint64_t NavMeshBuilder::ContentHash() const {
    Fnv1a h;
    h.U32(kBuilderVersion);
    HashSettings(h, settings_);
    h.U32(uint32_t(vertices_.size()));
    for (const Vec3& v : vertices_) {
        h.F32(v.x);
        h.F32(v.y);
        h.F32(v.z);
    }
    h.U32(uint32_t(indices_.size()));
    for (int i : indices_) h.I32(i);
    h.U32(uint32_t(boxes_.size()));
    for (const Vec3& v : boxes_) {
        h.F32(v.x);
        h.F32(v.y);
        h.F32(v.z);
    }
    // Placed boxes came later; input without them keeps the hashes it always had.
    if (!solids_.empty() || !blockedTriangles_.empty()) {
        h.U32(uint32_t(solids_.size()));
        for (const Solid& solid : solids_) {
            h.I32(solid.corners);
            for (int i = 0; i < solid.corners; ++i) {
                h.F32(solid.outline[i].x);
                h.F32(solid.outline[i].z);
            }
            h.F32(solid.bottom);
            h.F32(solid.top);
            h.Byte(solid.obstacle ? 1 : 0);
        }
        h.U32(uint32_t(blockedTriangles_.size()));
        for (int i : blockedTriangles_) h.I32(i);
    }
    return h.h;
}

// ---------------------------------------------------------------------------
// Building, step by step

namespace {

// Recast's configuration, in cells, from the settings in metres.
rcConfig RecastConfig(const NavBuildSettings& s) {
    rcConfig c{};
    c.cs = s.cellSize;
    c.ch = s.cellHeight;
    c.walkableSlopeAngle = s.agentMaxSlope;
    c.walkableHeight = int(std::ceil(s.agentHeight / s.cellHeight));
    c.walkableClimb = int(std::floor(s.agentMaxClimb / s.cellHeight));
    c.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
    c.maxEdgeLen = int(s.maxEdgeLength / s.cellSize);
    c.maxSimplificationError = 1.3f;
    c.minRegionArea = int(s.minRegionSize * s.minRegionSize);
    c.mergeRegionArea = 20 * 20;
    c.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    c.tileSize = s.tileSize;
    c.borderSize = c.walkableRadius + 3;  // room for erosion and region edges to match across tiles
    c.width = c.tileSize + 2 * c.borderSize;
    c.height = c.tileSize + 2 * c.borderSize;
    c.detailSampleDist = 6.0f * s.cellSize;
    c.detailSampleMaxError = s.cellHeight;
    return c;
}

// The grid of tiles over the geometry's bounds, and how many bits of a polygon id
// each tile and polygon take; what is wrong with the geometry's size, or "".
std::string LayOutTiles(BuildJob& job, int& tileBits, int& polyBits) {
    const NavBuildSettings& s = *job.settings;
    if ((job.bmax.y - job.bmin.y) / s.cellHeight >= float(RC_SPAN_MAX_HEIGHT))
        return "the geometry is " + std::to_string(job.bmax.y - job.bmin.y) +
               " m tall, more than the vertical sampling can hold (raise cellHeight)";
    // Counted in doubles first: a stray vertex far away would overflow the grid sizes.
    job.tileWorld = float(s.tileSize) * s.cellSize;
    const double tilesX = std::max(1.0, std::ceil(double(job.bmax.x - job.bmin.x) / job.tileWorld));
    const double tilesZ = std::max(1.0, std::ceil(double(job.bmax.z - job.bmin.z) / job.tileWorld));
    if (tilesX * tilesZ > double(1 << kMaxTileBits)) {
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      "the geometry spans %.0f x %.0f m, more than %d tiles of %.1f m (raise tileSize or cellSize)",
                      double(job.bmax.x - job.bmin.x), double(job.bmax.z - job.bmin.z), 1 << kMaxTileBits,
                      double(job.tileWorld));
        return buf;
    }
    job.tilesX = int(tilesX);
    job.tilesZ = int(tilesZ);
    tileBits = int(std::bit_width(std::bit_ceil(unsigned(job.tilesX * job.tilesZ))) - 1);
    polyBits = 22 - tileBits;
    return {};
}

// Walkable or not, per triangle: by slope, and never the triangles given as blocked.
std::vector<unsigned char> WalkableAreas(const BuildJob& job, int triCount, const std::vector<int>& blocked) {
    std::vector<unsigned char> areas(size_t(triCount), RC_NULL_AREA);
    rcContext ctx(false);
    rcMarkWalkableTriangles(&ctx, job.settings->agentMaxSlope, job.verts, job.vertCount, job.tris, triCount,
                            areas.data());
    for (size_t i = 0; i + 1 < blocked.size(); i += 2) std::fill_n(areas.begin() + blocked[i], blocked[i + 1], RC_NULL_AREA);
    return areas;
}

// Placed boxes' footprints to empty, with heights in cells only known now: a walkable box
// keeps its top (emptied to two cells below it), an obstacle loses its top too (emptied to
// two cells above it).
template <class Solids>
std::vector<SolidArea> SolidAreas(const Solids& placed, const NavBuildSettings& s) {
    std::vector<SolidArea> solids;
    solids.reserve(placed.size());
    for (const auto& solid : placed) {
        SolidArea a;
        a.count = solid.corners;
        a.hmin = solid.bottom;
        a.hmax = solid.obstacle ? solid.top + 2.0f * s.cellHeight : solid.top - 2.0f * s.cellHeight;
        if (a.hmax <= a.hmin) continue;
        a.x0 = a.x1 = solid.outline[0].x;
        a.z0 = a.z1 = solid.outline[0].z;
        for (int i = 0; i < solid.corners; ++i) {
            const Vec3 p = solid.outline[i];
            a.verts[3 * i] = p.x;
            a.verts[3 * i + 2] = p.z;
            a.x0 = std::min(a.x0, p.x);
            a.x1 = std::max(a.x1, p.x);
            a.z0 = std::min(a.z0, p.z);
            a.z1 = std::max(a.z1, p.z);
        }
        solids.push_back(a);
    }
    return solids;
}

// Tiles are independent, so they are built on several threads; the mesh only takes
// them in one at a time, afterwards and in order, so the result doesn't depend on the
// thread count.
std::vector<TileResult> BuildTiles(const BuildJob& job) {
    const int tileCount = job.tilesX * job.tilesZ;
    std::vector<TileResult> results(static_cast<size_t>(tileCount));
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i; (i = next.fetch_add(1)) < tileCount;)
            results[size_t(i)] = BuildTile(job, i % job.tilesX, i / job.tilesX);
    };
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, std::min(8, tileCount));
    std::vector<std::jthread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    return results;
}

void FreeTiles(std::vector<TileResult>& results) {
    for (TileResult& r : results) {
        dtFree(r.data);
        r.data = nullptr;
    }
}

// The first tile that failed or holds more polygons than ids allow, or "".
std::string TileProblem(const std::vector<TileResult>& results, const BuildJob& job, int polyBits) {
    for (size_t i = 0; i < results.size(); ++i) {
        const TileResult& r = results[i];
        const std::string where =
            "tile (" + std::to_string(int(i) % job.tilesX) + ", " + std::to_string(int(i) / job.tilesX) + ")";
        if (!r.error.empty()) return where + ": " + r.error;
        if (r.polys > (1 << polyBits))
            return where + " has " + std::to_string(r.polys) + " polygons, more than ids allow (lower tileSize)";
    }
    return {};
}

// Hands the built tiles to a new Detour mesh (which then owns them); the problem, or "".
// (A template only so that it may take the mesh's private parts.)
template <class MeshImpl>
std::string AssembleMesh(MeshImpl& impl, std::vector<TileResult>& results, const BuildJob& job, int tileBits,
                         int polyBits) {
    dtNavMeshParams params{};
    rcVcopy(params.orig, &job.bmin.x);
    params.tileWidth = job.tileWorld;
    params.tileHeight = job.tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    std::string error;
    if (!impl.Init(params, error)) return error;
    for (TileResult& r : results) {
        if (!r.data) continue;
        if (dtStatusFailed(impl.nav->addTile(r.data, r.size, DT_TILE_FREE_DATA, 0, nullptr)))
            return "Detour refused a built tile";
        r.data = nullptr; // the mesh owns it now
        ++impl.tiles;
        impl.polygons += r.polys;
    }
    return {};
}

} // namespace

std::string NavMeshBuilder::InputProblem() const {
    if (!problem_.empty()) return problem_;
    if (std::string why = SettingsProblem(settings_); !why.empty()) return why;
    if (indices_.empty()) return "no triangles to build from (add ground with AddGround, AddTriangles or AddBox)";
    for (size_t i = 0; i < vertices_.size(); ++i)
        if (!IsFinite(vertices_[i])) return "vertex " + std::to_string(i) + " is not a finite position";
    return {};
}

std::optional<NavMesh> NavMeshBuilder::Build() const {
    auto refuse = [](const std::string& why) {
        LOG_ERROR("NavMeshBuilder: %s; no navigation mesh built", why.c_str());
        return std::nullopt;
    };
    if (std::string why = InputProblem(); !why.empty()) return refuse(why);
    InstallNavAllocators();

    BuildJob job;
    job.settings = &settings_;
    job.base = RecastConfig(settings_);
    job.verts = F(vertices_[0]);
    job.vertCount = int(vertices_.size());
    job.tris = indices_.data();
    const int triCount = int(indices_.size() / 3);
    rcCalcBounds(job.verts, job.vertCount, &job.bmin.x, &job.bmax.x);
    int tileBits = 0, polyBits = 0;
    if (std::string why = LayOutTiles(job, tileBits, polyBits); !why.empty()) return refuse(why);

    const std::vector<unsigned char> areas = WalkableAreas(job, triCount, blockedTriangles_);
    const std::vector<SolidArea> solids = SolidAreas(solids_, settings_);
    job.areas = areas.data();
    job.boxes = &boxes_;
    job.solids = &solids;
    BucketTriangles(job, triCount);

    std::vector<TileResult> results = BuildTiles(job);
    auto impl = std::make_unique<NavMesh::Impl>();
    std::string why = TileProblem(results, job, polyBits);
    if (why.empty()) why = AssembleMesh(*impl, results, job, tileBits, polyBits);
    FreeTiles(results); // those the mesh did not take
    if (!why.empty()) return refuse(why);
    if (impl->tiles == 0)
        return refuse("none of the " + std::to_string(triCount) +
                      " triangles gives walkable ground (too steep, too cramped for the agent, or facing down)");
    if (!impl->InitQuery(why)) return refuse(why);

    impl->settings = settings_;
    impl->contentHash = ContentHash();
    impl->bmin = job.bmin;
    impl->bmax = job.bmax;
    return NavMesh(std::move(impl));
}

// NavMesh

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;
NavMesh::~NavMesh() = default;

uint64_t NavMesh::ContentHash() const { return impl_->contentHash; }
const NavBuildSettings& NavMesh::Settings() const { return impl_->settings; }
Vec3 NavMesh::BoundsMin() const { return impl_->bmin; }
Vec3 NavMesh::BoundsMax() const { return impl_->bmax; }
int NavMesh::TileCount() const { return impl_->tiles; }
int NavMesh::PolygonCount() const { return impl_->polygons; }

std::optional<Vec3> NavMesh::NearestPoint(Vec3 point, Vec3 extents) const {
    float out[3];
    if (!impl_->Nearest(point, extents, out)) return std::nullopt;
    return V(out);
}

NavPathStatus NavMesh::FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners, Vec3 extents) const {
    corners.clear();
    const Impl& m = *impl_;
    float start[3], end[3];
    const dtPolyRef startRef = m.Nearest(from, extents, start);
    if (!startRef) return NavPathStatus::NoStart;
    const dtPolyRef endRef = m.Nearest(to, extents, end);
    if (!endRef) return NavPathStatus::NoEnd;

    int count = 0;
    const dtStatus found =
        m.query->findPath(startRef, endRef, start, end, &m.filter, m.path.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(found) || count == 0) return NavPathStatus::NoStart;
    bool partial = m.path[size_t(count - 1)] != endRef;
    if (partial) m.query->closestPointOnPoly(m.path[size_t(count - 1)], end, end, nullptr);

    int ncorners = 0;
    const dtStatus straight = m.query->findStraightPath(start, end, m.path.data(), count, m.cornerVerts.data(),
                                                        nullptr, nullptr, &ncorners, kMaxPathCorners);
    if (dtStatusFailed(straight)) return NavPathStatus::NoStart;
    if (dtStatusDetail(straight, DT_BUFFER_TOO_SMALL)) partial = true;
    for (int i = 0; i < ncorners; ++i) corners.push_back(V(&m.cornerVerts[size_t(3 * i)]));
    return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

NavRaycastHit NavMesh::Raycast(Vec3 from, Vec3 to) const {
    const Impl& m = *impl_;
    float start[3];
    const dtPolyRef startRef = m.Nearest(from, kDefaultSearchExtents, start);
    if (!startRef || !IsFinite(to)) return {.hit = true, .fraction = 0, .point = from};
    float t = FLT_MAX, normal[3] = {0, 0, 0};
    int visited = 0;
    m.query->raycast(startRef, start, F(to), &m.filter, &t, normal, m.path.data(), &visited, kMaxPathPolys);
    if (t == FLT_MAX) return {.point = to};
    const Vec3 s = V(start);
    return {.hit = true, .fraction = t, .point = s + (to - s) * t, .normal = V(normal)};
}

// Layout: magic, version, content hash, settings, bounds, mesh parameters, tile
// count, then each tile's size and Detour data; a checksum of all of it last.
std::vector<uint8_t> NavMesh::Save() const {
    const Impl& m = *impl_;
    ByteWriter w;
    w.Put(kSaveMagic);
    w.Put(kSaveVersion);
    w.Put(m.contentHash);
    PutSettings(w, m.settings);
    w.Put(m.bmin);
    w.Put(m.bmax);
    w.Put(*m.nav->getParams());
    const dtNavMesh& nav = *m.nav;
    w.Put(uint32_t(m.tiles));
    for (int i = 0; i < nav.getMaxTiles(); ++i) {
        const dtMeshTile* tile = nav.getTile(i);
        if (!tile || !tile->header || !tile->dataSize) continue;
        w.Put(uint32_t(tile->dataSize));
        w.Raw(tile->data, size_t(tile->dataSize));
    }
    Fnv1a sum;
    sum.Bytes(w.out.data(), w.out.size());
    w.Put(sum.h);
    return std::move(w.out);
}

std::optional<NavMesh> NavMesh::Load(std::span<const uint8_t> bytes) {
    auto refuse = [&](const char* why) {
        LOG_ERROR("NavMesh: saved mesh of %zu bytes is unusable: %s; rebuild it", bytes.size(), why);
        return std::nullopt;
    };
    if (bytes.size() < 8 + sizeof(uint64_t)) return refuse("too short");
    const size_t body = bytes.size() - sizeof(uint64_t);
    Fnv1a sum;
    sum.Bytes(bytes.data(), body);
    uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + body, sizeof stored);
    if (stored != sum.h) return refuse("checksum mismatch (damaged or truncated)");

    ByteReader r{bytes.first(body)};
    uint32_t magic = 0, version = 0, tileCount = 0;
    auto impl = std::make_unique<Impl>();
    dtNavMeshParams params{};
    if (!r.Get(magic) || magic != kSaveMagic) return refuse("not a navigation mesh");
    if (!r.Get(version) || version != kSaveVersion) return refuse("saved by another version of the game");
    if (!r.Get(impl->contentHash) || !GetSettings(r, impl->settings) || !r.Get(impl->bmin) || !r.Get(impl->bmax) ||
        !r.Get(params) || !r.Get(tileCount))
        return refuse("header cut short");
    if (!SettingsProblem(impl->settings).empty()) return refuse("settings out of range");
    if (params.maxTiles <= 0 || params.maxTiles > (1 << kMaxTileBits) || params.maxPolys <= 0 ||
        tileCount > uint32_t(params.maxTiles) || !std::isfinite(params.tileWidth) || params.tileWidth <= 0)
        return refuse("mesh parameters out of range");
    InstallNavAllocators();
    std::string error;
    if (!impl->Init(params, error)) return refuse("mesh parameters refused");

    for (uint32_t i = 0; i < tileCount; ++i) {
        uint32_t size = 0;
        if (!r.Get(size) || size < sizeof(dtMeshHeader) || size > body - r.at) return refuse("tile cut short");
        dtMeshHeader header;
        std::memcpy(&header, bytes.data() + r.at, sizeof header);
        if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION || !HeaderCountsSane(header) ||
            header.polyCount > params.maxPolys || ExpectedTileSize(header) != size)
            return refuse("tile data malformed");
        auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        if (!data) return refuse("out of memory");
        r.Raw(data, size);
        if (dtStatusFailed(impl->nav->addTile(data, int(size), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            return refuse("tile refused (duplicate or outside the grid)");
        }
        ++impl->tiles;
        impl->polygons += header.polyCount;
    }
    if (r.at != body) return refuse("trailing bytes");
    if (impl->tiles == 0) return refuse("no tiles");
    if (!impl->InitQuery(error)) return refuse("could not set up mesh queries");
    return NavMesh(std::move(impl));
}

} // namespace platform
