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
#include "platform/render/geometry.h"

namespace platform {

class Camera;
class BlobShadow;
class Light;
class RenderSystem;
struct Frustum;

/// Where a component sits in one of the system's lists; a copy (a template
/// instantiated) starts unregistered.
class RenderListSlot {
public:
    RenderListSlot() = default;
    RenderListSlot(const RenderListSlot&) {}
    RenderListSlot& operator=(const RenderListSlot&) { return *this; }
    bool Registered() const { return index_ >= 0; }

private:
    friend class RenderSystem;
    int32_t index_ = -1;
};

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

    std::span<Camera* const> Cameras() const { return cameras_; }
    std::span<Light* const> Lights() const { return lights_; }
    std::span<Renderer* const> Renderers() const { return renderers_; }
    std::span<ParticleSystem* const> ParticleSystems() const { return particles_; }
    std::span<BlobShadow* const> Shadows() const { return shadows_; }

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
    template <class T>
    static void AddTo(std::vector<T*>& list, T& c);
    template <class T>
    static void RemoveFrom(std::vector<T*>& list, T& c);
    template <class T>
    static void Unlink(std::vector<T*>& list);
    void AdoptExisting(World& world);

    World* world_ = nullptr;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<Renderer*> renderers_;
    std::vector<ParticleSystem*> particles_;
    std::vector<BlobShadow*> shadows_;
    std::vector<Frustum> frusta_; // scratch of the visibility pass
    std::vector<uint32_t> masks_;
};

} // namespace platform
