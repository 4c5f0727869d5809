#pragma once
// Opens the settings screen: tapped as an in-world button (a sprite with a
// collider, seen by the camera tagged "MainCamera"; it flashes grey for 0.2 s),
// or through OpenSettings() bound to an interface button (the pause dialog's).
//
// The screen itself belongs to the front end (drawn over the scene, its rows
// worked by the pointer, the keys and a controller); closing it comes back here.
#include "platform/core/component.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class SettingsButton : public platform::Component {
public:
    static void Describe(platform::TypeBuilder<SettingsButton>& t);

    void Start() override;
    void Update() override;
    /// Opens the settings screen (no-op, one log line, when the run has none).
    void OpenSettings();

private:
    platform::Routine Restore();
    bool inWorld_ = false; // has a collider to be tapped through the camera
};

} // namespace game
