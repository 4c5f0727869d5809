#pragma once
// The ears of the scene. Its two game-wide values act on every sound at once,
// in every scene, for the whole run: `volume` scales everything (the level
// dialogs set it to 0 and back to 1), `pause` holds every voice where it is (the
// menu's sound switch). The component itself only marks the listening camera.
#include "platform/core/component.h"
#include "platform/reflect/type_registry.h"

namespace platform {

class AudioListener : public Component {
public:
    static float volume; // 0..1, default 1
    static bool pause;   // default false; while true every voice is held and nothing is heard

    static void Describe(TypeBuilder<AudioListener>& t);
};

} // namespace platform
