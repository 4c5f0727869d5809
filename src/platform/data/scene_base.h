#pragma once
// Scenes built on a shared base scene.
//
// A scene file may say `"base": "scenes/level_core.json"`: the base's objects
// come first, and each of the scene's own top-level objects either changes the
// base object of the same name (the rules of a template copy: keys replace,
// components are matched by type and change only the fields written, children
// are matched by name, all the way down) or is added after them. References in
// the merged scene resolve over the whole of it, so a level says only what is
// its own and the base's references keep pointing where they should.
//
// A base is a whole scene of its own (validated like any other) and may not
// have a base itself, so a scene is at most two files deep.
#include <string>

#include "platform/data/content_problem.h"

namespace platform::json {
struct Node;
}

namespace platform::detail {

/// Changes the object `base` by `own` as a template copy's entry changes its template's object.
void MergeObject(json::Node& base, const json::Node& own);

/// Merges the object list `own` into `base`: same-named objects are changed, new ones appended.
void MergeObjectList(json::Node& base, const json::Node& own);

/// True when `path` may name a base scene: relative, inside the content folder, a .json under scenes/.
bool IsBaseScenePath(const std::string& path);

} // namespace platform::detail
