#pragma once
// The navigation frame system: turns the scene's NavMeshGeometry boxes into a
// navigation mesh, and walks every NavMeshAgent over it, writing each agent's
// position and facing to its object.
//
// The mesh is built at the start of the first frame after the set of geometry
// changed (a component enabled or disabled), so a loaded scene builds once,
// whole. Built meshes are kept by content hash, in memory and optionally on disk,
// so reloading a scene (a restart) takes its mesh from the cache. A scene without
// geometry has no mesh; its agents stay where they are. Agents advance in the
// world's Advance pass on scaled time: a time scale of 0 holds them.
//
//   NavSystem nav(settings);
//   nav.Install(world);   // once per world; components find it as Service<NavSystem>()
//   ...
//   nav.Uninstall(world); // (or destroy it) before the world goes
//
// Geometry is read when the mesh is built: moving or resizing a NavMeshGeometry
// later changes nothing until the set changes again or RequestRebuild() is called.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/frame_system.h"
#include "platform/core/indexed_list.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh.h"

namespace platform {

class NavMeshAgent;
class NavMeshGeometry;
class World;

struct NavSystemSettings {
    NavBuildSettings build;       // how the mesh is measured out (agent size, cells)
    NavCrowdSettings crowd;       // agent capacity and how far off the mesh points may lie
    int memoryCacheMeshes = 4;    // built meshes kept in memory by content hash (the current one included)
    std::string cacheDirectory;   // saved meshes as <hash>.bin; empty: memory only (see DefaultCacheDirectory)
};

/// What the system did so far, for tests, the overlay and the log.
struct NavSystemStats {
    int builds = 0;       // meshes built from geometry
    int memoryHits = 0;   // meshes taken from the memory cache
    int diskHits = 0;     // meshes loaded from the cache directory
    int diskWrites = 0;   // meshes saved to the cache directory
};

class NavSystem : public FrameSystem {
public:
    explicit NavSystem(const NavSystemSettings& settings = {});
    NavSystem(const NavSystem&) = delete;
    NavSystem& operator=(const NavSystem&) = delete;
    ~NavSystem() override;

    /// Registers with the world as a frame system and as the world's Service<NavSystem>(),
    /// and adopts the geometry and agents already enabled in it (the one scan of the scene).
    void Install(World& world);
    /// Leaves the world; its agents drop out of navigation and stand where they are.
    void Uninstall(World& world);
    /// The world's navigation system (its Service<NavSystem>()), or nullptr.
    static NavSystem* Of(const World& world);
    /// "$XDG_CACHE_HOME/velmora/nav", else "$HOME/.cache/velmora/nav"; empty when neither is set.
    static std::string DefaultCacheDirectory();

    const NavSystemSettings& Settings() const { return settings_; }
    /// The current mesh; nullptr while the scene has no geometry or its mesh failed to build.
    const NavMesh* Mesh() const { return mesh_; }
    /// The crowd walking on the current mesh; nullptr without a mesh. Its agents belong to
    /// NavMeshAgent components: use those, not the crowd, to move them.
    NavCrowd* Crowd() { return crowd_.get(); }
    const NavCrowd* Crowd() const { return crowd_.get(); }
    /// True from a change of the geometry until the next frame (or Refresh) has rebuilt.
    bool RebuildPending() const { return dirty_; }
    const NavSystemStats& Stats() const { return stats_; }
    std::span<NavMeshAgent* const> Agents() const { return agents_.Items(); }
    std::span<NavMeshGeometry* const> Geometry() const { return geometry_.Items(); }

    /// Rebuilds now if the geometry changed (the frame does this itself at its start;
    /// call it to have the mesh before the first frame).
    void Refresh();
    /// Reads the geometry again at the next frame's start, as if the set had changed.
    void RequestRebuild() { dirty_ = true; }

    /// Advances every agent by `seconds` and writes their placements (the frame calls this
    /// with its scaled time; benchmarks call it directly). 0 holds them. No allocation.
    void Step(float seconds);

    // ---- FrameSystem ----
    void BeginFrame(World& world) override;
    void Advance(World& world) override;

    // ---- called by the components ----
    void Add(NavMeshGeometry& g);
    void Remove(NavMeshGeometry& g);
    void Add(NavMeshAgent& a);
    void Remove(NavMeshAgent& a);
    /// Puts an agent that isn't walking into the crowd if the mesh allows (Warp uses it).
    void Join(NavMeshAgent& a);
    /// Writes a walking agent's position and facing to its object now.
    void WriteBack(NavMeshAgent& a);

private:
    struct CachedMesh {
        uint64_t hash = 0;
        std::unique_ptr<NavMesh> mesh;
        uint64_t lastUse = 0;
    };

    void Rebuild();
    NavMesh* FindOrBuild(const NavMeshBuilder& builder, int shapes);
    NavMesh* Remember(uint64_t hash, NavMesh mesh);
    void SyncIn(NavMeshAgent& a);
    bool AddShape(NavMeshBuilder& builder, NavMeshGeometry& g);
    NavMesh* LoadSaved(uint64_t hash);
    void Save(const NavMesh& mesh);

    NavSystemSettings settings_;
    World* world_ = nullptr;
    IndexedList<NavMeshGeometry> geometry_;
    IndexedList<NavMeshAgent> agents_;
    std::vector<CachedMesh> cache_;
    uint64_t useClock_ = 0;
    NavMesh* mesh_ = nullptr;           // owned by cache_
    std::unique_ptr<NavCrowd> crowd_;
    bool dirty_ = true;                 // the first frame settles whether there is a mesh at all
    NavSystemStats stats_;
    // Scratch for rebuilds.
    std::vector<NavMeshGeometry*> sorted_;
};

} // namespace platform
