#pragma once
// A light source: directional (sun), point (bulb) or spot (torch). The front end
// lights the scene with the enabled ones.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/render/colored.h"
#include "platform/render/render_system.h"

namespace platform {

template <class T> class TypeBuilder;

class Light : public Component, public Colored {
public:
    enum Type : int32_t { kDirectional = 0, kPoint = 1, kSpot = 2 };

    // ---- designer fields ----
    int32_t type = kPoint;
    Color color = Color::White();
    float intensity = 1.0f;
    float range = 10.0f;      // point and spot: distance the light reaches, units
    float spotAngle = 30.0f;  // spot: full cone angle, degrees

    RenderListSlot renderSlot;

    static void Describe(TypeBuilder<Light>& t);

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace platform
