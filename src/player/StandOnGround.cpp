#include "player/StandOnGround.h"

#include <cmath>

#include "platform/core/transform.h"
#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

void StandOnGround::Describe(TypeBuilder<StandOnGround>& t) { t.Field("reach", &StandOnGround::reach); }

void StandOnGround::OnEnable() {
    if (!(reach > 0.0f)) return;
    Transform& self = GetTransform();
    const Vec3 at = self.Position();
    RaycastAll(GetWorld(),
               {.origin = at + Vec3{0.0f, reach, 0.0f}, .direction = Vec3{0.0f, -1.0f, 0.0f},
                .maxDistance = 2.0f * reach, .layerMask = LayerMask::kEverything, .hitTriggers = false},
               hits_);
    // A character placed too low comes up onto the nearest surface over its root (the street, not
    // whatever lies under it); only where there is none does it go down to the nearest one below.
    const RaycastHit* best = nullptr;
    const auto better = [&](const RaycastHit& h) {
        if (!best) return true;
        const bool over = h.point.y >= at.y - 1e-4f, bestOver = best->point.y >= at.y - 1e-4f;
        if (over != bestOver) return over;
        return std::fabs(h.point.y - at.y) < std::fabs(best->point.y - at.y);
    };
    for (const RaycastHit& h : hits_) {
        // Its own body and limbs are not ground, and neither are walls.
        if (!h.transform || h.transform->IsChildOf(self) || h.normal.y < 0.5f) continue;
        if (better(h)) best = &h;
    }
    if (best && best->point.y != at.y) self.SetPosition({at.x, best->point.y, at.z});
}

VELMORA_REGISTER_COMPONENT(StandOnGround)

} // namespace game
