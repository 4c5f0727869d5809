#pragma once
// A wind vane: turns 0.05 degrees a frame about its own up axis. The step is
// per frame, not scaled by frame time (3 degrees a second at 60 frames).
#include "platform/core/component.h"

namespace game {

class wind_rot : public platform::Component {
public:
    void Update() override;
};

} // namespace game
