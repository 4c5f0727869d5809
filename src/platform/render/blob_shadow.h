#pragma once
// BlobShadow: a soft round dark patch on the ground under a character or a
// vehicle. No shadow maps: the front end draws one blended disc per shadow,
// at the ground height below the object, fading out as the object rises.
//
//   { "type": "BlobShadow", "fields": { "radius": 0.45 } }
#include "platform/core/component.h"
#include "platform/render/render_system.h"

namespace platform {

template <class T> class TypeBuilder;

class BlobShadow : public Component {
public:
    // ---- designer fields ----
    float radius = 0.5f;     // world units, before the object's scale
    float opacity = 0.55f;   // darkness at the centre, 0..1
    float groundY = 0.0f;    // height of the ground the shadow lies on
    float fadeHeight = 3.0f; // above the ground by this much the shadow is gone

    RenderListSlot renderSlot;

    static void Describe(TypeBuilder<BlobShadow>& t);

    /// Centre (on the ground), radius and darkness this frame; false when nothing is to be drawn.
    bool Placement(Vec3& centre, float& worldRadius, float& alpha) const;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace platform
