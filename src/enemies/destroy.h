#pragma once
// Removes its object 3 s after its first frame (effects, bodies left briefly).
#include "platform/core/component.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class destroy : public platform::Component {
public:
    static constexpr float kDelay = 3.0f;
    static void Describe(platform::TypeBuilder<destroy>& t);
    void Start() override;
};

} // namespace game
