#pragma once
// On the player character: low health (Life at or below 0.6) gives the body the
// low-health materials; running out of Life or of the blood meter replaces the
// character by its death and blood effects, left under "GameManager".
//
// The scene provides: dieEffect and blood (templates), newMaterials, and the
// body meshes the flags name at children 0 (simpleBoy), 1 (wolfBoy) and 5 (wolf).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/reflect/asset_ref.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class PlayerDeath : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef dieEffect;
    platform::ObjectRef blood;
    bool simpleBoy = false;
    bool wolfBoy = false;
    bool wolf = false;
    std::vector<platform::MaterialAsset> newMaterials;

    // ---- working state ----
    platform::ObjectRef gameManager;
    std::vector<platform::MaterialAsset> materials; // kept for scenes that set it; not read

    static constexpr float kLowHealth = 0.6f;

    static void Describe(platform::TypeBuilder<PlayerDeath>& t);

    void Start() override;
    void Update() override;

private:
    void Recolour(size_t child, const char* flag);
};

} // namespace game
