#pragma once
// Ray and line casts into a world's colliders, and layer masks, for game code:
//
//   RaycastHit hit;
//   if (Raycast(GetWorld(), {.origin = eye, .direction = GetTransform().Forward(), .maxDistance = 3}, hit))
//       LOG_INFO("probe hit %s", hit.object->Name().c_str());
//
// Only colliders in the simulation are hit: enabled, on active objects, not
// refused. Colliders enabled or added are hit from the next cast on, colliders
// disabled or deactivated are missed at once, destroyed ones once the frame ends
// (when the object goes). Poses, sizes and layers
// are as of the last physics step or the frame's first cast, which brings the
// whole scene up to date; a collider moved after that is found where it is from
// the next frame on (PhysicsSystem::Sync takes it in sooner). A cast needs a
// PhysicsSystem installed in the world; without one it hits nothing and says so
// once in the log. A ray that starts inside a box, sphere or capsule does not hit
// that shape.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/math.h"
#include "platform/physics/physics_world.h"
#include "platform/render/geometry.h"

namespace platform {

class Collider;
class GameObject;
class Rigidbody;
class Transform;
class World;

/// Layer masks: one bit per layer, 0..31.
struct LayerMask {
    static constexpr uint32_t kEverything = kAllLayers;
    /// What casts take by default: every layer but 2 ("ignore raycast").
    static constexpr uint32_t kDefault = kDefaultRaycastLayers;

    static constexpr uint32_t Bit(int layer) { return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u; }
    /// The mask of the given layer numbers: GetMask(8, 9). Numbers outside 0..31 add nothing.
    template <class... Layers>
    static constexpr uint32_t GetMask(Layers... layers) {
        return (0u | ... | Bit(static_cast<int>(layers)));
    }
};

struct RaycastOptions {
    Vec3 origin;
    Vec3 direction = Vec3::Forward();  // need not be unit length
    float maxDistance = std::numeric_limits<float>::infinity(); // units
    uint32_t layerMask = LayerMask::kDefault;
    bool hitTriggers = true;           // trigger volumes are hit too, so taps find in-world buttons
};

/// What a cast hit. The pointers are good for the rest of the frame (objects are
/// destroyed at its end); keep an ObjectRef to hold on longer.
struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* object = nullptr;      // the collider's object
    Transform* transform = nullptr;    // that object's transform
    Rigidbody* rigidbody = nullptr;    // the rigid body moving the collider, if any
    Vec3 point;                        // world position
    Vec3 normal;                       // unit surface normal at the point
    float distance = 0;                // from the origin, units
};

/// The nearest collider along the ray; false (and `hit` left alone) if none.
bool Raycast(World& world, const RaycastOptions& options, RaycastHit& hit);
/// Whether anything is hit.
bool Raycast(World& world, const RaycastOptions& options);
/// A camera's pointer ray (Camera::ScreenPointToRay).
template <std::same_as<Ray> R>
bool Raycast(World& world, const R& ray, RaycastHit& hit,
             float maxDistance = std::numeric_limits<float>::infinity(), uint32_t layerMask = LayerMask::kDefault) {
    return Raycast(world, RaycastOptions{.origin = ray.origin, .direction = ray.direction, .maxDistance = maxDistance,
                                         .layerMask = layerMask},
                   hit);
}

/// The nearest collider on the segment from `from` to `to`.
bool Linecast(World& world, Vec3 from, Vec3 to, RaycastHit& hit, uint32_t layerMask = LayerMask::kDefault,
              bool hitTriggers = true);
bool Linecast(World& world, Vec3 from, Vec3 to, uint32_t layerMask, RaycastHit& hit);
/// Whether anything lies on the segment.
bool Linecast(World& world, Vec3 from, Vec3 to, uint32_t layerMask = LayerMask::kDefault);

/// Every collider along the ray, nearest first, one hit each, into `hits` (cleared
/// first; keep the vector to reuse its capacity). Returns the count.
size_t RaycastAll(World& world, const RaycastOptions& options, std::vector<RaycastHit>& hits);

} // namespace platform
