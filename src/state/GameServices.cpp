/*
 * Shared helpers through which components reach the scene manager, the store and the objects their
 * designer fields name. A missing service or field is reported and answered with a fallback value
 * or no action, so callers need not repeat those checks.
 */
#include "state/GameServices.h"

#include <charconv>
#include <system_error>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/renderer.h"
#include "platform/scenes/scene_manager.h"
#include "platform/store/store.h"
#include "platform/ui/graphic.h"

namespace game {

using namespace platform;

int CurrentSceneIndex(World& world) {
    SceneManager* scenes = world.Service<SceneManager>();
    // -1 stands for a run without a scene manager.
    return scenes ? scenes->CurrentIndex() : -1;
}

void LoadScene(World& world, int index) {
    if (SceneManager* scenes = world.Service<SceneManager>())
        scenes->LoadScene(index);
    else
        LOG_ERROR("Scene %d cannot be loaded: this run has no scene manager", index);
}

void LoadScene(World& world, std::string_view name) {
    if (SceneManager* scenes = world.Service<SceneManager>())
        scenes->LoadScene(name);
    else
        LOG_ERROR("Scene '%.*s' cannot be loaded: this run has no scene manager", static_cast<int>(name.size()),
                  name.data());
}

bool SceneExists(World& world, int index) {
    SceneManager* scenes = world.Service<SceneManager>();
    // A scene counts as existing if its index has a non-empty name.
    return scenes && !scenes->NameOf(index).empty();
}

int NextLevelIndex(World& world) {
    constexpr int kLevelSelection = 2;
    constexpr int kLastLevel = 18; // level 16; the scenes after it (the training yard) are not levels
    const int next = CurrentSceneIndex(world) + 1;
    // From scene 17 this gives 18; from 18 the next would be 19, past the last level, so the
    // result is 2. The existence test also covers a build with fewer scenes.
    if (next <= kLastLevel && SceneExists(world, next)) return next;
    LOG_INFO("the last level has no next one; back to the level selection");
    return kLevelSelection;
}

Store* GameStore(World& world) {
    Store* store = world.Service<Store>();
    // The fault record is consulted only when the store is missing. Callers still get null and
    // must test for it.
    if (!store && world.Faults().First("no store")) LOG_ERROR("This run has no store: progress is not kept");
    return store;
}

void SetUpFault(const Component& owner, const char* field, const char* problem) {
    // Once per object, component type and field in this world: a per-frame caller must not flood the log.
    owner.GetWorld().Faults().Report(owner, field, problem);
}

GameObject* Required(ObjectRef ref, const Component& owner, const char* field) {
    GameObject* o = ref.Get();
    // Reports and still returns null, so the caller has to skip its work.
    if (!o) SetUpFault(owner, field, "is not set (or its object was destroyed)");
    return o;
}

void ShowText(ObjectRef element, std::string_view text, const Component& owner, const char* field) {
    GameObject* o = Required(element, owner, field);
    if (!o) return;
    // Text is tried first; an object carrying both kinds has only its Text changed.
    if (Text* t = o->GetComponent<Text>()) {
        t->SetText(text);
        return;
    }
    if (TextMesh* t = o->GetComponent<TextMesh>()) {
        t->text.assign(text);
        return;
    }
    SetUpFault(owner, field, "names an object without a text");
}

std::string TextOf(ObjectRef element) {
    GameObject* o = element.Get();
    // Unlike ShowText this reports nothing, so a missing object and an empty text look the same to
    // the caller.
    if (!o) return {};
    if (Text* t = o->GetComponent<Text>()) return t->GetText();
    if (TextMesh* t = o->GetComponent<TextMesh>()) return t->text;
    return {};
}

std::string FloatText(float value) {
    // The shortest plain decimal that reads back as the same float: 150 -> "150", 0.1 -> "0.1".
    char buf[64]; // the longest fixed form of a float (the smallest subnormal) is under 50 characters
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc()) return {};
    // to_chars writes no terminator, so the string is built from the range up to `end`.
    return std::string(buf, end);
}

void SetActive(ObjectRef object, bool active) {
    // An unset reference is skipped without a report, which lets QuestMenu leave its page buttons
    // empty.
    if (GameObject* o = object.Get()) o->SetActive(active);
}

} // namespace game
