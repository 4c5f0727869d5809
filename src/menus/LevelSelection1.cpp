/*
 * Turns stored progress into clickable level buttons and loads the level that is picked. Awake
 * corrects the stored number and copies it to levelOpen, and Update applies that copy to the
 * buttons every frame, so progress stored later is not seen until the component is created again.
 * The click handlers do not check levelOpen; a locked level is held back only by its Button being
 * disabled.
 */
#include "menus/LevelSelection1.h"

#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/camera.h"
#include "platform/services/platform_services.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "state/GameServices.h"
#include "state/WorldTap.h"
#include "state/StoredKeys.h"

namespace game {

using namespace platform;
using C = LevelSelection1;

int32_t LevelSelection1::levelNum = 0;

// The quoted names are what the registry exposes, apart from the C++ identifiers. Renaming one
// breaks whatever looks it up by the old name.
void LevelSelection1::Describe(TypeBuilder<LevelSelection1>& t) {
    t.Field("levels", &C::levels)
        .Field("loading", &C::loading)
        .Field("bsound", &C::bsound)
        .Field("levelOpen", &C::levelOpen)
        .Field("check", &C::check)
        .Method("button", &C::button)
        .Method("button1", &C::button1)
        .Method("button2", &C::button2)
        .Method("button3", &C::button3)
        .Method("button4", &C::button4)
        .Method("button5", &C::button5)
        .Method("button6", &C::button6)
        .Method("button7", &C::button7)
        .Method("button8", &C::button8)
        .Method("button9", &C::button9)
        .Method("button10", &C::button10)
        .Method("button11", &C::button11)
        .Method("button12", &C::button12)
        .Method("button13", &C::button13)
        .Method("button14", &C::button14)
        .Method("backbuttton", &C::backbuttton)
        .Static("levelNum", &C::levelNum);
}

void LevelSelection1::Awake() {
    Store* store = GameStore(GetWorld());
    // Without a store levelOpen keeps the value it had, 0 by default, which unlocks nothing.
    if (!store) return;
    LOG_INFO("%d", Read(*store, keys::LevelOpen));
    // A fresh store opens the first level; a stored 11 (one past the last timed story level) reads as 10.
    if (Read(*store, keys::LevelOpen) == 0) Write(*store, keys::LevelOpen, 1);
    if (Read(*store, keys::LevelOpen) == 11) Write(*store, keys::LevelOpen, 10);
    // Read back after both corrections: a stored 0 arrives as 1, 11 as 10, and 12 stays 12.
    levelOpen = Read(*store, keys::LevelOpen);
    LOG_INFO("levelOPn..... = %d", levelOpen);
    if (levelOpen > static_cast<int32_t>(levels.size()))
        LOG_INFO("LevelSelection1 on '%s': %d levels open, the list has %zu buttons; all of them are unlocked",
                 Object().Path().c_str(), levelOpen, levels.size());
}

void LevelSelection1::Start() {
    Required(loading, *this, "loading");
    if (Input().Platform() != PlatformKind::Android) return;
    if (NativeBridge* bridge = GetWorld().Service<NativeBridge>()) {
        exitDialog_ = bridge->CallStatic(PlatformServices::kExitDialogClass, "instance");
        if (exitDialog_) bridge->Call(exitDialog_, "CreateExitDialog");
    }
}

void LevelSelection1::Update() {
    if (Input().Platform() == PlatformKind::Android && Input().GetKeyUp(Key::Escape))
        LoadScene(GetWorld(), CurrentSceneIndex(GetWorld()) - 1);

    // Unlocking is applied every frame and never undone here.
    const size_t open = levelOpen > 0 ? static_cast<size_t>(levelOpen) : 0;
    // levelOpen counts buttons, so 3 unlocks elements 0, 1 and 2. Negative values were turned into
    // 0 first, since converting them to size_t would give a huge count. The second test stops at
    // the end of the list when more levels are open than there are buttons.
    for (size_t i = 0; i < open && i < levels.size(); ++i) {
        GameObject* o = levels[i].Get();
        if (!o) {
            SetUpFault(*this, "levels", "has an empty element; that level cannot be unlocked");
            // Goes on with the next element, so one gap does not keep later levels locked.
            continue;
        }
        if (Button* b = o->GetComponent<Button>()) b->SetEnabled(true);
        // The first child is taken to be the lock icon whatever it is, so the order of a button's
        // children matters.
        if (Transform* icon = o->GetTransform().GetChild(0)) {
            icon->Owner().SetActive(false);
            lockicon = &icon->Owner();
        }
    }

    Camera* cam = Camera::Main(GetWorld());
    GameObject* pointed = cam ? PointedObject(GetWorld(), *cam, LayerMask::kEverything) : nullptr;
    check = pointed != nullptr;
    hit = pointed;
    // The ray result is stored in every frame, but the sound waits for a frame with a press on
    // some object, level button or not.
    if (!check || !Input().PointerDown()) return;
    if (AudioSource* source = Object().GetComponent<AudioSource>())
        source->PlayOneShot(bsound);
    else
        SetUpFault(*this, "bsound", "has no AudioSource on this object to play it");
}

void LevelSelection1::button(int32_t num) {
    levelNum = num;
    SetActive(loading, true);
    // It is the image of the first button that is switched off, whatever num is.
    if (GameObject* first = levels.empty() ? nullptr : levels[0].Get())
        if (Image* image = first->GetComponent<Image>()) image->SetEnabled(false);
}

// The list position and the scene differ by 3: element 1 loads build index 4 and element 14 loads
// 17. A missing element only skips the image step; the scene is still requested.
void LevelSelection1::LoadAt(int element) {
    SetActive(loading, true);
    const size_t e = static_cast<size_t>(element);
    if (GameObject* o = e < levels.size() ? levels[e].Get() : nullptr)
        if (Image* image = o->GetComponent<Image>()) image->SetEnabled(false);
    LoadScene(GetWorld(), element + 3);
}

// These handlers start at element 1, the second button in the list; element 0 has no handler of
// this kind.
void LevelSelection1::button1() { LoadAt(1); }
void LevelSelection1::button2() { LoadAt(2); }
void LevelSelection1::button3() { LoadAt(3); }
void LevelSelection1::button4() { LoadAt(4); }
void LevelSelection1::button5() { LoadAt(5); }
void LevelSelection1::button6() { LoadAt(6); }
void LevelSelection1::button7() { LoadAt(7); }
void LevelSelection1::button8() { LoadAt(8); }
void LevelSelection1::button9() { LoadAt(9); }
void LevelSelection1::button10() { LoadAt(10); }
void LevelSelection1::button11() { LoadAt(11); }
void LevelSelection1::button12() { LoadAt(12); }
void LevelSelection1::button13() { LoadAt(13); }
void LevelSelection1::button14() { LoadAt(14); }

void LevelSelection1::backbuttton() { LoadScene(GetWorld(), CurrentSceneIndex(GetWorld()) - 1); }

VELMORA_REGISTER_COMPONENT(LevelSelection1)

} // namespace game
