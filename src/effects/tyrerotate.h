#pragma once
// A spinning wheel: turns 9 degrees a frame about its own x axis. The step is
// per frame, not scaled by frame time.
#include "platform/core/component.h"

namespace game {

class tyrerotate : public platform::Component {
public:
    void Update() override;
};

} // namespace game
