#pragma once
// Shared between the module's own .cpp files; not for game code.
class dtNavMesh;

namespace platform {

class NavMesh;

struct NavMeshAccess {
    /// The Detour mesh behind a NavMesh. Detour's crowd takes it non-const but only reads it.
    static dtNavMesh* Detour(const NavMesh& mesh);
};

/// Routes the navigation library's heap blocks through the counter behind
/// NavAllocationCount(). Idempotent; called before the library is first used.
void InstallNavAllocators();

} // namespace platform
