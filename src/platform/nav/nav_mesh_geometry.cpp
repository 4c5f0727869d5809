/*
 * Registers a box with the world's navigation system when enabled and takes it out when disabled,
 * looking the system up each time; in a world without one, both do nothing.
 */
#include "platform/nav/nav_mesh_geometry.h"

#include "platform/core/world.h"
#include "platform/nav/nav_system.h"
#include "platform/reflect/type_registry.h"

namespace platform {

void NavMeshGeometry::Describe(TypeBuilder<NavMeshGeometry>& t) {
    t.Field("walkable", &NavMeshGeometry::walkable)
        .Field("size", &NavMeshGeometry::size)
        .Field("center", &NavMeshGeometry::center);
}
VELMORA_REGISTER_COMPONENT(NavMeshGeometry)

void NavMeshGeometry::OnEnable() {
    if (NavSystem* system = NavSystem::Of(GetWorld())) system->Add(*this);
}

void NavMeshGeometry::OnDisable() {
    if (NavSystem* system = NavSystem::Of(GetWorld())) system->Remove(*this);
}

} // namespace platform
