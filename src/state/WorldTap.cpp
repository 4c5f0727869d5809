/*
 * Turns the pointer position into the world object under it, letting the interface claim the
 * pointer first and casting a camera ray only when it does not.
 */
#include "state/WorldTap.h"

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_system.h"

namespace game {

using namespace platform;

GameObject* PointedObject(World& world, const Camera& camera, uint32_t layerMask, InterfaceTakes takes,
                          float maxDistance) {
    const Vec2 pointer = world.Input().PointerPosition();
    if (UiSystem* ui = UiSystem::Of(world)) {
        // Over a bare panel that takes presses, SelectableAt finds no control and the ray goes on,
        // while HitTest finds the panel and ends the search.
        const bool taken = takes == InterfaceTakes::Controls ? ui->SelectableAt(pointer) != nullptr
                                                             : ui->HitTest(pointer) != nullptr;
        if (taken) return nullptr;
    }
    const Ray ray = camera.ScreenPointToRay(pointer);
    RaycastHit hit;
    if (!Raycast(world,
                 {.origin = ray.origin, .direction = ray.direction, .maxDistance = maxDistance, .layerMask = layerMask},
                 hit))
        return nullptr;
    return hit.object;
}

GameObject* TappedObject(World& world, const Camera& camera, uint32_t layerMask, InterfaceTakes takes,
                         float maxDistance) {
    // The press is tested first, so other frames cost no interface test or ray.
    return world.Input().PointerDown() ? PointedObject(world, camera, layerMask, takes, maxDistance) : nullptr;
}

} // namespace game
