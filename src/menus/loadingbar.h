#pragma once
// The level list's progress bar: when its object becomes active it loads the
// level chosen in the list ("level" + LevelSelection1.levelNum) in the
// background and fills its image with the load's progress.
//
// The scene provides an Image on this object (filled from 0 to 1, best with a
// horizontal fill) and puts the object under the list's loading overlay.
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/scenes/scene_manager.h"

namespace platform {
template <class T> class TypeBuilder;
class Image;
class RectTransform;
}

namespace game {

class loadingbar : public platform::Component { // name bound by scenes; keep spelling
public:
    // ---- designer fields ----
    float speed = 0; // kept for the scenes that set it; the fill follows the load alone

    // ---- working state ----
    platform::ComponentRef<platform::Image> imageComp;             // the image on this object
    platform::ComponentRef<platform::RectTransform> rectComponent; // looked up, not otherwise used

    static void Describe(platform::TypeBuilder<loadingbar>& t);

    void Start() override;
    void Update() override;

    /// Starts the background load, zeroes the fill and waits for the load to finish.
    platform::Routine LoadRoutine();

private:
    platform::SceneLoadHandle asych; // the running background load
    std::string sceneName_;
};

} // namespace game
