#pragma once
// Locks the pointer cursor to the window centre before its first frame (for a
// scene steered by mouse motion); the escape key, seen in the interface pass,
// lets it go again. Leaving the scene lets it go too, so the next scene's
// cursor is free.
#include "platform/core/component.h"

namespace game {

class MouseCursor : public platform::Component {
public:
    void Start() override;
    void OnGUI() override;
    void OnDestroy() override;
};

} // namespace game
