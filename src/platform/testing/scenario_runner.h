#pragma once
// Scripted headless checks: `velmora scenario FILE...`.
//
// Each scenario file starts a fresh world (fixed 1/60 s frames, its own seed),
// a fresh in-memory store, game-wide values back at their initial values and an
// empty log capture; it loads a scene (from the build order, or written inline
// in the file), then runs its steps: advance time, tap, press keys, call public
// methods, set and read fields and game-wide values, and expect what a player
// or the store would see. Every failed expectation prints one line naming the
// file, the step, what was expected and what was seen; the last line printed is
// exactly "N passed, N failed". The format is described in docs/scenario-format.md.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class GameObject;
class World;

/// Where a tap on `object` lands, in pixels (origin bottom-left): the centre of its interface
/// rectangle, or its position seen through the main camera. False, with `why`, when it has neither.
bool TapPoint(World& world, const GameObject& object, Vec2& pixel, std::string& why);

class ContentLibrary;

struct ScenarioOptions {
    std::string assetsRoot;  // the content folder (holds manifest.json)
    /// Content to use in place of a fresh library of assetsRoot for each call, kept by the caller
    /// with its caches (templates, and scenes when it keeps them) from one call to the next.
    /// Its manifest must be loaded.
    ContentLibrary* content = nullptr;
    /// Adds the engine's frame systems and services to a scenario's world (physics, interface,
    /// animation...): the same set-up the game uses. What it returns is kept until the scenario ends.
    /// When it sets the world's Store or SceneManager service, the scenario uses those; otherwise
    /// it brings a fresh in-memory store and its own scene manager. A scenario with "store": "file"
    /// has its file-backed store set as the world's Store before the hook runs: the hook keeps it.
    std::function<std::shared_ptr<void>(World&)> install;
    /// Where taps land; TapPoint when empty.
    std::function<bool(World&, const GameObject&, Vec2&, std::string&)> tapPoint;
    bool echoLog = false; // copy the game's log to stderr while scenarios run
};

struct ScenarioTotals {
    int passed = 0; // expectations that held
    int failed = 0; // expectations that did not, and steps that could not be carried out
};

/// Runs the files in order, printing failures and finally "N passed, N failed" to `out`.
ScenarioTotals RunScenarioFiles(const std::vector<std::string>& files, const ScenarioOptions& options,
                                std::ostream& out);

} // namespace platform
