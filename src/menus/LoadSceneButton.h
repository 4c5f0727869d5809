#pragma once
// A 3D button that loads a fixed scene behind a fade to black: StartLoading
// (called by the click handler of layer-11 objects) fades the main camera's
// overlay in and loads SceneID once the screen is fully black. The F key
// toggles full screen while it is in the scene.
//
// The scene provides a LoadingScreen on the object tagged "MainCamera".
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class LoadingScreen;

class LoadSceneButton : public platform::Component {
public:
    // ---- designer fields ----
    int32_t SceneID = 0; // build index loaded once the screen is black

    // ---- working state ----
    platform::ComponentRef<LoadingScreen> LS; // the fade overlay, found before the first frame

    static void Describe(platform::TypeBuilder<LoadSceneButton>& t);

    void Start() override;
    void Update() override;

    void StartLoading();
    /// Waits frame by frame for a fully opaque overlay, then loads SceneID.
    platform::Routine LoadRoutine();

private:
    platform::Routine FadeOverlay();
};

} // namespace game
