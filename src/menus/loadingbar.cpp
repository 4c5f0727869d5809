/*
 * Starts a background scene load from a routine and mirrors its progress into an image each frame.
 * LoadRoutine fills in the load handle and the image reference that Update reads, and Update does
 * nothing while there is no image. The load is requested before the image is looked up, so a
 * missing image costs only the display.
 */
#include "menus/loadingbar.h"

#include "menus/LevelSelection1.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void loadingbar::Describe(TypeBuilder<loadingbar>& t) {
    t.Field("speed", &loadingbar::speed)
        .Field("imageComp", &loadingbar::imageComp)
        .Field("rectComponent", &loadingbar::rectComponent)
        .Method("LoadRoutine", &loadingbar::LoadRoutine);
}

void loadingbar::Start() { StartRoutine(LoadRoutine(), "LoadRoutine"); }

Routine loadingbar::LoadRoutine() {
    // The number is appended without padding, so levelNum 3 asks for "level3".
    sceneName_ = "level" + std::to_string(LevelSelection1::levelNum);
    SceneManager* scenes = GetWorld().Service<SceneManager>();
    if (scenes)
        asych = scenes->LoadSceneAsync(sceneName_);
    else
        LOG_ERROR("loadingbar on '%s': this run has no scene manager; '%s' is not loaded", Object().Path().c_str(),
                  sceneName_.c_str());
    rectComponent = Object().GetComponent<RectTransform>();
    imageComp = Object().GetComponent<Image>();
    if (Image* image = imageComp.Get())
        image->SetFillAmount(0);
    else
        SetUpFault(*this, "imageComp", "finds no Image on this object; the progress is not shown");
    // Leaving only here lets the image be found and emptied even when there is no load to wait
    // for.
    if (!scenes) co_return;
    co_await WaitUntil([this, scenes] { return scenes->IsDone(asych); });
}

void loadingbar::Update() {
    Image* image = imageComp.Get();
    if (!image) return;
    if (image->fillAmount == 1.0f) {
        image->SetFillAmount(0);
        return;
    }
    SceneManager* scenes = GetWorld().Service<SceneManager>();
    // Stays at 0 until there is both a scene manager and a load handle.
    image->SetFillAmount(scenes && asych ? scenes->Progress(asych) : 0.0f);
}

VELMORA_REGISTER_COMPONENT(loadingbar)

} // namespace game
