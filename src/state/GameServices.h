#pragma once
// What game components ask of the engine beyond their own object: the loaded
// scene and scene changes, the store, interface texts, and the scene set-up
// checks that log a missing reference once (object path, component, field) and
// let the frame go on.
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"

namespace platform {
class Store;
class World;
}

namespace game {

/// Build index of the loaded scene (-1 when none was loaded through the scene manager).
int CurrentSceneIndex(platform::World& world);
/// Loads a scene by index or name at the end of this frame; an unknown one logs and keeps the current scene.
void LoadScene(platform::World& world, int index);
void LoadScene(platform::World& world, std::string_view name);
/// True when the build order has a scene at `index`.
bool SceneExists(platform::World& world, int index);
/// The level after the current one, or the level selection (index 2) after the last level:
/// what every "next level" button loads.
int NextLevelIndex(platform::World& world);

/// The persistent store, or nullptr (with one log line) if the run has none.
platform::Store* GameStore(platform::World& world);

/// The object behind `ref`, or nullptr after one log line naming `owner` and `field`.
platform::GameObject* Required(platform::ObjectRef ref, const platform::Component& owner, const char* field);
/// Logs once per object, component type and field that `field` of `owner` is `problem` ("is not set", ...).
void SetUpFault(const platform::Component& owner, const char* field, const char* problem);

/// Sets the text of the interface text on `element` (an empty reference logs once).
void ShowText(platform::ObjectRef element, std::string_view text, const platform::Component& owner,
              const char* field);
/// The text of the interface text on `element` ("" if none).
std::string TextOf(platform::ObjectRef element);
/// A float in its default text form, the shortest plain decimal that reads back the same:
/// 150 -> "150", 149.5 -> "149.5", 0.1 -> "0.1".
std::string FloatText(float value);
/// Activates or deactivates `object`; an empty reference does nothing.
void SetActive(platform::ObjectRef object, bool active);

} // namespace game
