/*
 * Keeps lists of the cameras, lights, renderers, particle systems and blob shadows of one world
 * and runs two passes over them. Advance steps the particles, and BeforeGUI refreshes the visible
 * flag of the renderers. Components already enabled at Install are picked up by AdoptExisting;
 * renderers enabled later find the system through Of() and add themselves. The lists only point at
 * components, so a component has to be removed before it goes.
 */
#include "platform/render/render_system.h"

#include "platform/core/invariant.h"
#include "platform/core/log.h"
#include "platform/render/blob_shadow.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"

namespace platform {

RenderSystem::~RenderSystem() {
    if (world_) Uninstall(*world_);
}

RenderSystem* RenderSystem::Of(const World& world) { return world.GetSystem<RenderSystem>(); }

void RenderSystem::Install(World& world) {
    if (world_) {
        // The test is on this system, not on the world passed in: it serves one world until
        // Uninstall sets world_ back to null.
        VELMORA_INVARIANT(false, "render: the render system is already installed in a world; second install ignored");
        return;
    }
    world_ = &world;
    world.AddSystem(*this);
    // Components enabled before AddSystem got null from Of() and could not register, so they are
    // collected here.
    AdoptExisting(world);
}

void RenderSystem::AdoptExisting(World& world) {
    world.ForEachLiveComponent([this](Component& c) {
        if (auto* cam = dynamic_cast<Camera*>(&c)) Add(*cam);
        else if (auto* light = dynamic_cast<Light*>(&c)) Add(*light);
        else if (auto* r = dynamic_cast<Renderer*>(&c)) Add(*r);
        else if (auto* p = dynamic_cast<ParticleSystem*>(&c)) Add(*p);
        else if (auto* s = dynamic_cast<BlobShadow*>(&c)) Add(*s);
    });
}

void RenderSystem::Uninstall(World& world) {
    // Covers a world this system does not serve and a repeated call, since world_ is null after
    // the first.
    if (world_ != &world) return;
    world.RemoveSystem(*this);
    world_ = nullptr;
    cameras_.Clear();
    lights_.Clear();
    renderers_.Clear();
    particles_.Clear();
    shadows_.Clear();
}

// The slot lives in the component and records its place in the list, so Remove needs no search.
void RenderSystem::Add(Camera& c) { cameras_.Add(c, c.renderSlot); }
void RenderSystem::Remove(Camera& c) { cameras_.Remove(c, c.renderSlot); }
void RenderSystem::Add(Light& l) { lights_.Add(l, l.renderSlot); }
void RenderSystem::Remove(Light& l) { lights_.Remove(l, l.renderSlot); }
void RenderSystem::Add(Renderer& r) { renderers_.Add(r, r.renderSlot); }
void RenderSystem::Remove(Renderer& r) { renderers_.Remove(r, r.renderSlot); }
void RenderSystem::Add(ParticleSystem& p) { particles_.Add(p, p.renderSlot); }
void RenderSystem::Remove(ParticleSystem& p) { particles_.Remove(p, p.renderSlot); }
void RenderSystem::Add(BlobShadow& s) { shadows_.Add(s, s.renderSlot); }
void RenderSystem::Remove(BlobShadow& s) { shadows_.Remove(s, s.renderSlot); }

void RenderSystem::RefreshVisibility(World&) {
    frusta_.clear(); // keeps its capacity: no allocation once the camera count settled
    masks_.clear();
    for (const Camera* c : cameras_) {
        // A camera due for destruction can still be listed, but must not keep renderers visible.
        if (c->Object().DestroyPending()) continue;
        frusta_.push_back(c->WorldFrustum());
        masks_.push_back(static_cast<uint32_t>(c->cullingMask));
    }
    for (Renderer* r : renderers_) {
        const Bounds& b = r->WorldBounds();
        // The mask keeps the shift below 32, beyond which it is undefined. Layer 3 gives bit 8,
        // which is tested against each camera's culling mask at the same index as its frustum.
        const uint32_t layerBit = 1u << (static_cast<uint32_t>(r->Object().Layer()) & 31u);
        bool seen = false;
        for (size_t i = 0; i < frusta_.size() && !seen; ++i)
            seen = (masks_[i] & layerBit) != 0 && frusta_[i].Intersects(b);
        // With no camera in the list the loop never runs and the renderer counts as unseen.
        r->visible_ = seen;
    }
}

void RenderSystem::Advance(World& world) {
    const float dt = world.GetClock().DeltaTime();
    Random& rng = world.GetRandom();
    // The systems share one random source in list order, so the draws each one gets depend on its
    // place in the list.
    for (ParticleSystem* p : particles_) p->Simulate(dt, rng);
}

void RenderSystem::BeforeGUI(World& world) { RefreshVisibility(world); }

} // namespace platform
