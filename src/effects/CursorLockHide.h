#pragma once
// Hides the pointer cursor before its first frame and locks it again every
// frame, so nothing (not even MouseCursor's escape key) frees it for longer
// than a frame. When it is disabled or leaves with its scene the cursor is
// shown and freed again, so menus that follow can be used.
#include "platform/core/component.h"

namespace game {

class CursorLockHide : public platform::Component {
public:
    void Start() override;
    void Update() override;
    void OnDisable() override;
};

} // namespace game
