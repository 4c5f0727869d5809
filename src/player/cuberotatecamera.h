#pragma once
// Spins its object by 0.8 degrees a frame about its own vertical axis (a
// per-frame step: 48 degrees a second at 60 frames a second, 24 at 30).
#include "platform/core/component.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class cuberotatecamera : public platform::Component { // name bound by scenes; keep spelling
public:
    static constexpr float kDegreesPerFrame = 0.8f;
    static bool tyreR; // cleared when a spinner starts; read nowhere

    static void Describe(platform::TypeBuilder<cuberotatecamera>& t);

    void Start() override;
    void Update() override;
};

} // namespace game
