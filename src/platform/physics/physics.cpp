/*
 * Forwards casts to the physics system of the given world. A linecast becomes a ray with a length
 * limit, and overloads without a hit result pass a throwaway one, so the single-hit forms share
 * one path into the system.
 */
#include "platform/physics/physics.h"

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/physics_system.h"

namespace platform {
namespace {

PhysicsSystem* SystemFor(World& world) {
    PhysicsSystem* physics = PhysicsSystem::Of(world);
    // Shared by all worlds: after the first warning, a cast in another world without a system
    // stays silent.
    static bool warned = false;
    if (!physics && !warned) {
        LOG_WARN("physics: a cast was made in a world without a physics system; it hits nothing");
        warned = true;
    }
    return physics;
}

} // namespace

bool Raycast(World& world, const RaycastOptions& options, RaycastHit& hit) {
    PhysicsSystem* physics = SystemFor(world);
    return physics && physics->Raycast(options, hit);
}

bool Raycast(World& world, const RaycastOptions& options) {
    RaycastHit unused;
    return Raycast(world, options, unused);
}

bool Linecast(World& world, Vec3 from, Vec3 to, RaycastHit& hit, uint32_t layerMask, bool hitTriggers) {
    const float length = Distance(from, to);
    if (!(length > 0)) return false; // a point crosses nothing (NaN falls out here too)
    // From (0,0,0) to (0,0,4) this gives direction (0,0,4), left unnormalized, and maxDistance 4.
    return Raycast(world,
                   {.origin = from, .direction = to - from, .maxDistance = length, .layerMask = layerMask,
                    .hitTriggers = hitTriggers},
                   hit);
}

bool Linecast(World& world, Vec3 from, Vec3 to, uint32_t layerMask, RaycastHit& hit) {
    return Linecast(world, from, to, hit, layerMask);
}

bool Linecast(World& world, Vec3 from, Vec3 to, uint32_t layerMask) {
    RaycastHit unused;
    return Linecast(world, from, to, unused, layerMask);
}

size_t RaycastAll(World& world, const RaycastOptions& options, std::vector<RaycastHit>& hits) {
    PhysicsSystem* physics = SystemFor(world);
    if (!physics) {
        // Cleared here too, so a reused vector does not keep the hits of an earlier cast.
        hits.clear();
        return 0;
    }
    return physics->RaycastAll(options, hits);
}

} // namespace platform
