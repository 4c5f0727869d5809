/*
 * Keeps one navigation mesh and one crowd in step with the boxes and agents registered in a world.
 * Changes to the boxes only set a dirty flag; the next BeginFrame or Refresh rebuilds, taking the
 * mesh from memory, from disk or from the builder, in that order. Step then runs each frame in
 * three passes: read what game code changed on the agents, advance the crowd, write positions and
 * facings back to the objects. The cache owns the meshes, and the current mesh and the crowd only
 * point into it, so the cache never evicts the current one.
 */
#include "platform/nav/nav_system.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/core/invariant.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_geometry.h"

namespace platform {
namespace {

// An object that moved by less than this since the system placed it was not moved
// by anyone else (reading back a placement under a parent rounds).
constexpr float kMovedSquared = 1e-3f * 1e-3f;

// The factor by which the matrix scales volume, taken from its 3x3 part: scale (2, 1, 3) gives 6,
// a mirrored axis makes it negative, and an axis scaled to 0 gives 0.
float Determinant(const Mat4& m) {
    const Vec3 x{m.m[0][0], m.m[0][1], m.m[0][2]}, y{m.m[1][0], m.m[1][1], m.m[1][2]},
        z{m.m[2][0], m.m[2][1], m.m[2][2]};
    return Dot(x, Cross(y, z));
}

// Bit for bit, so a field left at NaN reads as unchanged from one frame to the next.
bool SameParams(const NavAgentParams& a, const NavAgentParams& b) {
    auto same = [](float x, float y) { return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y); };
    return same(a.radius, b.radius) && same(a.height, b.height) && same(a.speed, b.speed) &&
           same(a.acceleration, b.acceleration) && same(a.angularSpeed, b.angularSpeed) &&
           same(a.stoppingDistance, b.stoppingDistance) && a.autoBraking == b.autoBraking;
}

bool IsFinite(const Mat4& m) {
    for (const auto& column : m.m)
        for (float v : column)
            if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

NavSystem::NavSystem(const NavSystemSettings& settings) : settings_(settings) {
    // The crowd's refusals are reported here, naming the object.
    settings_.crowd.logRefusals = false;
    // At least one slot, since a mesh has to live in the cache to be used at all.
    settings_.memoryCacheMeshes = std::max(settings_.memoryCacheMeshes, 1);
    agents_.Reserve(256);
    geometry_.Reserve(256);
}

NavSystem::~NavSystem() {
    if (world_) Uninstall(*world_);
}

NavSystem* NavSystem::Of(const World& world) { return world.Service<NavSystem>(); }

std::string NavSystem::DefaultCacheDirectory() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // Only an absolute path counts; a relative one falls through to HOME. With neither usable the
    // result is empty, which makes LoadSaved and Save return at once, so nothing is kept on disk.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/velmora/nav";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.cache/velmora/nav";
    return {};
}

void NavSystem::Install(World& world) {
    if (world_) {
        VELMORA_INVARIANT(false, "NavSystem: already installed in a world; second install ignored");
        return;
    }
    world_ = &world;
    world.AddSystem(*this);
    world.SetService<NavSystem>(this);
    // Set before the components are added, so that Join leaves the agents waiting instead of
    // finding no crowd and reporting a missing mesh while boxes are still being collected.
    dirty_ = true;
    world.ForEachLiveComponent([this](Component& c) {
        if (auto* g = dynamic_cast<NavMeshGeometry*>(&c)) Add(*g);
        else if (auto* a = dynamic_cast<NavMeshAgent*>(&c)) Add(*a);
    });
}

void NavSystem::Uninstall(World& world) {
    if (world_ != &world) return;
    world.RemoveSystem(*this);
    if (world.Service<NavSystem>() == this) world.SetService<NavSystem>(nullptr);
    world_ = nullptr;
    // The agents outlive this registration, so their pointer and id are cleared here; otherwise
    // their next call would reach a crowd that is gone. The cached meshes stay for a later
    // install.
    for (NavMeshAgent* a : agents_) {
        a->run_.state = NavMeshAgent::State::Off;
        a->run_.system = nullptr;
        a->run_.id = {};
    }
    agents_.Clear();
    geometry_.Clear();
    crowd_.reset();
    mesh_ = nullptr;
    dirty_ = true;
}

// ---------------------------------------------------------------------------
// Registration

void NavSystem::Add(NavMeshGeometry& g) {
    geometry_.Add(g, g.run_.slot);
    // Marking instead of building lets a scene that enables hundreds of boxes in one frame pay for
    // a single build.
    dirty_ = true;
}

void NavSystem::Remove(NavMeshGeometry& g) {
    if (geometry_.Remove(g, g.run_.slot)) dirty_ = true;
}

void NavSystem::Add(NavMeshAgent& a) {
    if (!agents_.Add(a, a.run_.slot)) return;
    a.run_.system = this;
    a.run_.state = NavMeshAgent::State::Waiting;
    // With a mesh already up to date the agent walks from this call on; otherwise Join leaves it
    // in a state that Rebuild or Step tries again.
    Join(a);
}

void NavSystem::Remove(NavMeshAgent& a) {
    // The crowd agent is removed while the id is still known; the lines after it wipe the id and
    // the state.
    if (a.run_.state == NavMeshAgent::State::Walking && crowd_) crowd_->RemoveAgent(a.run_.id);
    a.run_.id = {};
    a.run_.state = NavMeshAgent::State::Off;
    a.run_.system = nullptr;
    agents_.Remove(a, a.run_.slot);
}

// Tries to put a listed agent into the crowd and leaves the outcome in its state: Waiting while a
// rebuild is due, NoMesh without a crowd, LeftOut for bad values or a refused position, Walking on
// success. Calling it for an agent that already walks does nothing.
void NavSystem::Join(NavMeshAgent& a) {
    using State = NavMeshAgent::State;
    NavMeshAgent::Run& r = a.run_;
    if (!r.slot.Listed() || r.state == State::Walking) return;
    // Tested before the crowd, because a crowd that exists while the flag is set still belongs to
    // the old geometry.
    if (dirty_) {
        r.state = State::Waiting;  // the mesh is built at the start of the next frame
        return;
    }
    auto path = [&a] { return a.Object().Path(); };  // built only for a log line
    if (!crowd_) {
        r.state = State::NoMesh;
        if (a.WarnOnce(NavMeshAgent::kNoMesh))
            LOG_WARN("NavMeshAgent on '%s': no navigation mesh in this scene (no enabled NavMeshGeometry, or its mesh "
                     "failed to build); the agent stays where it is",
                     path().c_str());
        return;
    }
    // Left out until something changes: a field, or the object's placement (see Step).
    r.state = State::LeftOut;
    // The fields and version of this failed or pending attempt. Step compares against them and
    // calls Join again only when one differs, so a refused agent costs no crowd search each frame.
    r.sent = a.Params();
    r.version = a.GetTransform().Version();
    const char* why = nullptr;
    float value = 0;
    if (const char* field = a.BadField(settings_.crowd.maxAgentRadius, value, why)) {
        if (a.WarnOnce(NavMeshAgent::kBadField))
            LOG_WARN("NavMeshAgent on '%s': field '%s' is %g, which %s; the agent is left out of navigation",
                     path().c_str(), field, double(value), why);
        return;
    }
    Transform& t = a.GetTransform();
    const Vec3 at = t.Position();
    if (!IsFinite(at)) {
        if (a.WarnOnce(NavMeshAgent::kBadPosition))
            LOG_WARN("NavMeshAgent on '%s': its position (%g, %g, %g) is not a finite point; the agent is left out of "
                     "navigation",
                     path().c_str(), double(at.x), double(at.y), double(at.z));
        return;
    }
    const NavAgentParams params = a.Params();
    const AgentId id = crowd_->AddAgent(at, params);
    if (id.IsNull()) {
        const Vec3 e = settings_.crowd.placementExtents;
        // A null id does not say why, so a full crowd is ruled out first; what remains is taken as
        // no mesh near the position.
        if (crowd_->AgentCount() >= crowd_->MaxAgents()) {
            if (a.WarnOnce(NavMeshAgent::kFull))
                LOG_WARN("NavMeshAgent on '%s': the crowd is full (%d agents); the agent is left out of navigation",
                         path().c_str(), crowd_->MaxAgents());
        } else if (a.WarnOnce(NavMeshAgent::kOffMesh)) {
            LOG_WARN("NavMeshAgent on '%s': its position (%g, %g, %g) has no navigation mesh within (%g, %g, %g) m; "
                     "the agent is left out of navigation",
                     path().c_str(), double(at.x), double(at.y), double(at.z), double(e.x), double(e.y), double(e.z));
        }
        return;
    }
    r.state = State::Walking;
    r.id = id;
    r.sent = params;
    crowd_->SetFacing(id, t.Rotation());
    if (r.stopped) crowd_->Stop(id);
    // Stand the object on the mesh at once, facing as it did.
    r.written = at;
    r.writtenFacing = crowd_->Facing(id);
    WriteBack(a);
    r.version = t.Version();
    if (r.hasPending) {
        r.hasPending = false;
        // The state is Walking by now, so the call goes to the crowd rather than being stored as
        // pending again.
        a.SetDestination(r.pending);
    }
}

// ---------------------------------------------------------------------------
// The mesh

void NavSystem::BeginFrame(World&) {
    if (dirty_) Rebuild();
}

void NavSystem::Refresh() {
    // For callers that need the mesh before the next frame begins; the flag is cleared by the
    // rebuild, so BeginFrame does not repeat the work.
    if (dirty_) Rebuild();
}

bool NavSystem::AddShape(NavMeshBuilder& builder, NavMeshGeometry& g) {
    const Transform& t = g.GetTransform();
    const Mat4& placement = t.LocalToWorld();
    const Vec3 s = g.size, c = g.center;
    auto refuse = [&](const char* field, Vec3 v, const char* why) {
        if (!g.run_.warned)
            LOG_WARN("NavMeshGeometry on '%s': %s (%g, %g, %g) %s; the box is left out of the navigation mesh",
                     g.Object().Path().c_str(), field, double(v.x), double(v.y), double(v.z), why);
        // Set on the first refusal, so a bad box is reported once although every rebuild tests it
        // again.
        g.run_.warned = true;
        return false;
    };
    if (!IsFinite(s) || s.x < 0 || s.y < 0 || s.z < 0) return refuse("field 'size'", s, "must be finite lengths of 0 or more");
    // One zero length leaves a flat rectangle, two leave a line or a point: (40, 0, 40) passes,
    // (30, 0, 0) is refused.
    if (int(s.x == 0) + int(s.y == 0) + int(s.z == 0) >= 2) return refuse("field 'size'", s, "has no surface");
    if (!IsFinite(c)) return refuse("field 'center'", c, "is not a finite point");
    if (!IsFinite(placement)) return refuse("its world position", t.Position(), "is not finite (nor, maybe, its scale)");
    // The absolute value lets mirrored objects through. A uniform scale of 0.001 gives 1e-9 and
    // passes; any axis scaled to 0 gives 0 and is refused.
    if (std::fabs(Determinant(placement)) < 1e-12f) return refuse("its scale", t.LossyScale(), "squashes the box flat");
    builder.AddBox(placement, c, s, g.walkable ? NavSurface::Walkable : NavSurface::Obstacle);
    return true;
}

void NavSystem::Rebuild() {
    // Cleared first, because Join turns agents away while it is set. It also means a build that
    // fails is not retried every frame, only after the geometry changes again.
    dirty_ = false;
    // Creation order, so reloading a scene gives the same input and the same hash.
    sorted_.assign(geometry_.begin(), geometry_.end());
    std::sort(sorted_.begin(), sorted_.end(),
              [](NavMeshGeometry* a, NavMeshGeometry* b) { return a->Object().Serial() < b->Object().Serial(); });
    NavMeshBuilder builder(settings_.build);
    int shapes = 0;
    for (NavMeshGeometry* g : sorted_)
        if (AddShape(builder, *g)) ++shapes;
    NavMesh* next = shapes > 0 ? FindOrBuild(builder, shapes) : nullptr;

    using State = NavMeshAgent::State;
    // An unchanged pointer means the boxes hash to the mesh already in use, for example after a
    // box was disabled and enabled again within a frame; the crowd and its paths are then left as
    // they are.
    if (next != mesh_ || (next && !crowd_)) {
        // A new mesh: every walking agent rejoins where it stands, keeping its destination.
        for (NavMeshAgent* a : agents_) {
            NavMeshAgent::Run& r = a->run_;
            if (r.state != State::Walking) continue;
            // Read out before the crowd is dropped below. The waiting state and the pending
            // destination carry the walk over to the new crowd, where Join takes it up; a stop is
            // carried by its own flag.
            r.hasPending = crowd_->HasDestination(r.id);
            r.pending = crowd_->Destination(r.id);
            r.id = {};
            r.state = State::Waiting;
        }
        // The old crowd goes before mesh_ changes. Until here mesh_ still named the old mesh,
        // which kept Remember from evicting it under the crowd.
        crowd_.reset();
        mesh_ = next;
        if (mesh_) crowd_ = std::make_unique<NavCrowd>(*mesh_, settings_.crowd);
    }
    // Covers agents moved to Waiting above as well as those with no mesh or left out, for which
    // new geometry may have changed the answer.
    for (NavMeshAgent* a : agents_)
        if (a->run_.state != State::Walking) Join(*a);
}

// Looks in memory, then on disk, and builds last. The hash covers vertices, indices and build
// settings, so changing a setting also leads to a different mesh. A failed build returns null and
// is not remembered.
NavMesh* NavSystem::FindOrBuild(const NavMeshBuilder& builder, int shapes) {
    const uint64_t hash = builder.ContentHash();
    for (CachedMesh& c : cache_) {
        if (c.hash != hash) continue;
        c.lastUse = ++useClock_;
        ++stats_.memoryHits;
        return c.mesh.get();
    }
    if (NavMesh* saved = LoadSaved(hash)) return saved;

    const auto start = std::chrono::steady_clock::now();
    std::optional<NavMesh> built = builder.Build();
    ++stats_.builds;
    if (!built) return nullptr;  // the builder said why
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    LOG_INFO("NavSystem: built the navigation mesh from %d boxes in %.0f ms: %d tiles, %d polygons", shapes, ms,
             built->TileCount(), built->PolygonCount());
    NavMesh* mesh = Remember(hash, std::move(*built));
    Save(*mesh);
    return mesh;
}

NavMesh* NavSystem::Remember(uint64_t hash, NavMesh mesh) {
    if (cache_.size() >= size_t(settings_.memoryCacheMeshes)) {
        // The least recently used, never the one a crowd walks on.
        auto victim = cache_.end();
        // The current mesh is skipped even when that leaves no victim, so the cache can exceed its
        // limit by one. With a limit of 1 and A in use, adding B gives A and B; once B is in use,
        // adding C drops A.
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->mesh.get() != mesh_ && (victim == cache_.end() || it->lastUse < victim->lastUse)) victim = it;
        if (victim != cache_.end()) cache_.erase(victim);
    }
    // Each mesh sits behind its own pointer, so growing or erasing from the vector moves pointers
    // and not meshes, and the addresses held by mesh_ and the crowd stay valid.
    cache_.push_back({hash, std::make_unique<NavMesh>(std::move(mesh)), ++useClock_});
    return cache_.back().mesh.get();
}

namespace {
std::string SavedPath(const std::string& directory, uint64_t hash) {
    char name[32];
    // Sixteen hex digits padded with zeros, so names have equal length: hash 0x2a gives
    // "/000000000000002a.bin". That is 21 characters and the terminator, which fits the buffer.
    std::snprintf(name, sizeof name, "/%016" PRIx64 ".bin", hash);
    return directory + name;
}
} // namespace

NavMesh* NavSystem::LoadSaved(uint64_t hash) {
    if (settings_.cacheDirectory.empty()) return nullptr;
    const std::string path = SavedPath(settings_.cacheDirectory, hash);
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<NavMesh> mesh = NavMesh::Load(bytes);  // damaged bytes say so and are rebuilt
    if (!mesh) return nullptr;
    // The file name only claims a hash; the one stored in the mesh has to agree, or a file copied
    // or renamed by hand would supply the wrong surface.
    if (mesh->ContentHash() != hash) {
        LOG_WARN("NavSystem: saved mesh '%s' was built from other geometry; rebuilding it", path.c_str());
        return nullptr;
    }
    ++stats_.diskHits;
    return Remember(hash, std::move(*mesh));
}

void NavSystem::Save(const NavMesh& mesh) {
    if (settings_.cacheDirectory.empty()) return;
    const std::string path = SavedPath(settings_.cacheDirectory, mesh.ContentHash());
    const std::string temporary = path + ".part";
    std::error_code error;
    std::filesystem::create_directories(settings_.cacheDirectory, error);
    const std::vector<uint8_t> bytes = mesh.Save();
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) error = std::make_error_code(std::errc::io_error);
    }
    // Renamed into place whole, so a reader never sees half a file.
    if (!error) std::filesystem::rename(temporary, path, error);
    if (error) {
        // Reuses the error code, so after this line it no longer tells why the save failed. A
        // failed save costs only time: the mesh in memory is used as usual.
        std::filesystem::remove(temporary, error);
        LOG_WARN("NavSystem: could not save the navigation mesh to '%s'; it will be built again next time",
                 path.c_str());
        return;
    }
    ++stats_.diskWrites;
}

// ---------------------------------------------------------------------------
// The frame

void NavSystem::Advance(World& world) { Step(world.GetClock().DeltaTime()); }

void NavSystem::Step(float seconds) {
    using State = NavMeshAgent::State;
    if (!crowd_) return;
    // Moving agents calls no game code, so the list cannot change under these loops.
    for (NavMeshAgent* a : agents_) {
        NavMeshAgent::Run& r = a->run_;
        if (r.state == State::Walking) {
            SyncIn(*a);
        } else if (r.state == State::LeftOut &&
                   (!SameParams(a->Params(), r.sent) || a->GetTransform().Version() != r.version)) {
            Join(*a);  // a field was mended or the object moved: try again
        }
    }
    // A paused or invalid time step skips only the simulation; changed fields and moved objects
    // are still taken in and written back.
    if (seconds > 0 && std::isfinite(seconds)) crowd_->Update(seconds);
    for (NavMeshAgent* a : agents_)
        if (a->run_.state == State::Walking) WriteBack(*a);
}

// Takes up what game code changed since last frame: the fields, and a placement
// moved by someone else (the agent warps there; a turn becomes its facing).
void NavSystem::SyncIn(NavMeshAgent& a) {
    NavMeshAgent::Run& r = a.run_;
    const NavAgentParams params = a.Params();
    if (!SameParams(params, r.sent)) {
        // Recorded even when the value turns out bad, so it is logged once per change. The crowd
        // takes the fields as one set: while one is bad, changes to the others wait too, and go
        // through once all are valid.
        r.sent = params;
        const char* why = nullptr;
        float value = 0;
        if (const char* field = a.BadField(settings_.crowd.maxAgentRadius, value, why))
            LOG_WARN("NavMeshAgent on '%s': field '%s' changed to %g, which %s; the agent keeps its previous value",
                     a.Object().Path().c_str(), field, double(value), why);
        else
            crowd_->SetParams(r.id, params);
    }

    Transform& t = a.GetTransform();
    // WriteBack stores the version after its own write, so a difference here means something else
    // touched the transform since.
    if (t.Version() == r.version) return;
    r.version = t.Version();
    const Vec3 at = t.Position();
    // The limit is 1 mm: a shift of 0.5 mm counts as rounding, one of 2 mm warps the agent.
    if (LengthSquared(at - r.written) > kMovedSquared) {
        if (!crowd_->Warp(r.id, at) && a.WarnOnce(NavMeshAgent::kMovedOffMesh)) {
            const Vec3 here = crowd_->Position(r.id);
            LOG_WARN("NavMeshAgent on '%s': moved to (%g, %g, %g), off the navigation mesh; the agent stays at "
                     "(%g, %g, %g) and takes its object back there",
                     a.Object().Path().c_str(), double(at.x), double(at.y), double(at.z), double(here.x),
                     double(here.y), double(here.z));
        }
        // WriteBack skips a position equal to this one. If the agent stands at (5, 0, 5) and its
        // object was put at (90, 0, 90) off the mesh, storing the latter makes the two differ, and
        // the object is brought back.
        r.written = at;  // so the agent's placement is written back either way
    }
    const Quat facing = t.Rotation();
    if (!(facing == r.writtenFacing)) {
        crowd_->SetFacing(r.id, facing);
        // The object keeps the rotation it was given until the walk turns it.
        r.writtenFacing = crowd_->Facing(r.id);
    }
}

void NavSystem::WriteBack(NavMeshAgent& a) {
    NavMeshAgent::Run& r = a.run_;
    const Vec3 p = crowd_->Position(r.id);
    const Quat facing = crowd_->Facing(r.id);
    const bool turned = !(facing == r.writtenFacing);
    // An agent standing still leaves its transform untouched, so the version does not change and
    // the next SyncIn ends early.
    if (p == r.written && !turned) return;
    Transform& t = a.GetTransform();
    // The rotation is written only when the crowd turned the agent, so one given by game code, a
    // tilt for instance, survives while the agent merely moves.
    if (turned) t.SetPositionAndRotation(p, facing);
    else t.SetPosition(p);
    r.written = p;
    r.writtenFacing = facing;
    r.version = t.Version();
}

} // namespace platform
