#pragma once
// The render model's frame system: keeps the lists of cameras, lights,
// renderers and particle systems that are enabled on active objects (each
// registers itself from OnEnable and leaves in OnDisable, so nothing scans the
// scene per frame), refreshes every renderer's "seen by a camera" flag once per
// frame, and simulates particles.
//
// The front end reads the lists after the frame, read-only:
//   for (const Camera* c : render.Cameras()) ...
// Lists are in no particular order (removal swaps the last entry in).
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/frame_system.h"
#include "platform/core/indexed_list.h"
#include "platform/render/geometry.h"

namespace platform {

class Camera;
class BlobShadow;
class Light;
class RenderSystem;
struct Frustum;

/// A component's place in one of the system's lists (see core/indexed_list.h).
using RenderListSlot = ListSlot;

class Renderer;
class ParticleSystem;
class World;

class RenderSystem : public FrameSystem {
public:
    RenderSystem() = default;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;
    ~RenderSystem() override;

    /// Registers with the world and adopts the components already enabled in it
    /// (the one scan of the scene, at install time). Call once per world.
    void Install(World& world);
    /// Leaves the world. The destructor does it too, so declare the system after
    /// the world it serves (it then goes first), or uninstall before the world goes.
    void Uninstall(World& world);
    /// The world's render system, or nullptr when none was installed.
    static RenderSystem* Of(const World& world);

    std::span<Camera* const> Cameras() const { return cameras_.Items(); }
    std::span<Light* const> Lights() const { return lights_.Items(); }
    std::span<Renderer* const> Renderers() const { return renderers_.Items(); }
    std::span<ParticleSystem* const> ParticleSystems() const { return particles_.Items(); }
    std::span<BlobShadow* const> Shadows() const { return shadows_.Items(); }

    /// Recomputes every renderer's visibility against every enabled camera now
    /// (the system does it once per frame, after LateUpdate; tests may call it).
    void RefreshVisibility(World& world);

    // ---- FrameSystem ----
    void Advance(World& world) override;
    void BeforeGUI(World& world) override;

    // ---- called by the components ----
    void Add(Camera& c);
    void Remove(Camera& c);
    void Add(Light& l);
    void Remove(Light& l);
    void Add(Renderer& r);
    void Remove(Renderer& r);
    void Add(ParticleSystem& p);
    void Remove(ParticleSystem& p);
    void Add(BlobShadow& s);
    void Remove(BlobShadow& s);

private:
    void AdoptExisting(World& world);

    World* world_ = nullptr;
    IndexedList<Camera> cameras_;
    IndexedList<Light> lights_;
    IndexedList<Renderer> renderers_;
    IndexedList<ParticleSystem> particles_;
    IndexedList<BlobShadow> shadows_;
    std::vector<Frustum> frusta_; // scratch of the visibility pass
    std::vector<uint32_t> masks_;
};

} // namespace platform
