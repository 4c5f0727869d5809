#pragma once
// Private to the data module: turns a JSON tree into scene and template
// descriptions, checking everything on the way.
#include <memory>
#include <string>
#include <vector>

#include "platform/data/content_library.h"
#include "platform/data/json_tree.h"

namespace platform {

struct ContentLibrary::TemplateEntry {
    bool found = false;                  // the file exists
    std::shared_ptr<TemplateDesc> desc;  // set when the file was JSON with an object at the top
    ProblemList problems;                // the file's own problems
    std::vector<std::string> uses;       // templates it copies or names in fields
    std::vector<AssetDesc> assets;       // assets its fields name
};

namespace detail {

struct FileUses {
    std::vector<std::string> templates;
    std::vector<AssetDesc> assets;
};

/// A scene's top level: {"name": ..., "objects": [...]}.
void ParseSceneTop(ContentLibrary& lib, const json::Node& top, const std::string& file, ProblemList& problems,
                   SceneDesc& out, FileUses& uses);
/// A template file: one object, the template's root. `loading` holds the templates whose
/// copies are being expanded (to catch templates that contain themselves).
void ParseTemplateTop(ContentLibrary& lib, const json::Node& top, const std::string& name, const std::string& file,
                      ProblemList& problems, std::vector<std::string>& loading, TemplateDesc& out, FileUses& uses);
/// Number of objects the description creates, copies of templates expanded.
size_t CountObjects(const ObjectDesc& d);

} // namespace detail
} // namespace platform
