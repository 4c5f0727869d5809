#pragma once
// The game's content folder: the manifest (build order), scenes, templates and
// assets, read and validated on request.
//
//   assets/manifest.json        build order: index <-> scene name <-> file
//   assets/scenes/*.json        scenes
//   assets/templates/*.json     templates (object trees shared by scenes)
//   assets/sounds/, sprites/... assets by kind (see asset_registry.h)
//
// Every parse validates the whole file first and reports every problem it finds
// (see content_problem.h); a description is returned only when there were none.
// The format is described for designers in docs/content-format.md.
//
// Thread use: ParseSceneFile/ParseSceneText/GetTemplate may run on a loading
// thread while the main thread runs (templates are cached under a lock);
// LoadManifest and the asset registry's set-up happen on the main thread first.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/asset_registry.h"
#include "platform/data/content_problem.h"
#include "platform/data/scene_desc.h"

namespace platform {

namespace json {
struct Node;
}

struct ManifestEntry {
    int index = -1;
    std::string name;
    std::string file; // relative to the content folder
    int line = 0;
};

/// The build order: 0 main menu, 1 selection, 2 level selection, n + 2 = "level" n.
struct Manifest {
    std::vector<ManifestEntry> scenes; // sorted by index

    const ManifestEntry* ByIndex(int index) const;
    const ManifestEntry* ByName(std::string_view name) const;
};

class ContentLibrary {
public:
    /// Content under `root`: the folder that holds manifest.json. Mounts its assets.
    explicit ContentLibrary(std::string root);
    ~ContentLibrary();
    ContentLibrary(const ContentLibrary&) = delete;
    ContentLibrary& operator=(const ContentLibrary&) = delete;

    const std::string& Root() const { return root_; }
    AssetRegistry& Assets() { return assets_; }

    /// Reads manifest.json. False, with every problem appended, when it is missing or faulty;
    /// entries that are sound are kept either way.
    bool LoadManifest(ProblemList& problems);
    const Manifest& GetManifest() const { return manifest_; }

    /// Reads, parses and validates a scene file (relative to the content folder, or absolute).
    /// nullptr when there was any problem (all appended to `problems`).
    std::shared_ptr<const SceneDesc> ParseSceneFile(const std::string& path, ProblemList& problems);
    /// The same for scene text held in memory; `file` names it in problems.
    std::shared_ptr<const SceneDesc> ParseSceneText(std::string_view text, const std::string& file,
                                                    ProblemList& problems);
    /// The same for a scene already read as JSON (a scenario's inline scene).
    std::shared_ptr<const SceneDesc> ParseSceneNode(const json::Node& node, const std::string& file,
                                                    ProblemList& problems);

    /// The template named `name` (templates/<name>.json), validated and cached; nullptr when it is
    /// missing (no problem appended: the caller names the reference) or when it or a template it
    /// pulls in is faulty (their problems appended).
    std::shared_ptr<const TemplateDesc> GetTemplate(std::string_view name, ProblemList& problems);
    /// Forgets cached templates (after content changed on disk).
    void ClearTemplateCache();
    /// Keeps every scene file that parsed without problems and hands out the same description
    /// for it again, for a process that loads the same unchanged files over and over (a long
    /// run of scenario files). Off by default: the game reads a scene file each time it enters it.
    void KeepParsedScenes(bool keep);

    /// A check for a kind of file this module does not read itself (animation sets, materials,
    /// settings): `where` is a folder ("animation": every .json file under it) or one file
    /// ("config/settings.json"), relative to the content folder. The check appends every
    /// problem of `text` (named `file`) to the list.
    using FileCheck = std::function<void(std::string_view text, const std::string& file, ProblemList& problems)>;
    void AddFileCheck(std::string where, FileCheck check);

    /// Checks every content file: the manifest, the scenes it lists, everything under scenes/
    /// and templates/, and the files of every added check. Returns the number of files checked.
    size_t ValidateAll(ProblemList& problems);
    /// Checks one file or every .json file under a folder: manifest.json as the manifest, files
    /// under templates/ as templates, anything else as a scene. Returns the number of files checked.
    size_t ValidatePath(const std::string& path, ProblemList& problems);

    /// A content path as problems name it ("assets/scenes/menu.json").
    std::string DisplayPath(const std::string& path) const;
    /// The file a content-relative or absolute path names.
    std::string FullPath(const std::string& path) const;

    // ---- used by the parser (scene_parser.cpp) ----
    struct TemplateEntry;
    std::shared_ptr<const TemplateEntry> TemplateFor(std::string_view name, std::vector<std::string>& loading);

private:
    // A scene on a base scene: the base read and the scene's own objects merged in (scene_base.h).
    bool MergeBase(const json::Node& top, const json::Node& base, const std::string& file, ProblemList& problems,
                   json::Node& out);
    bool ValidateManifestFile(const std::string& path, ProblemList& problems, Manifest& out);
    bool ValidateTemplateFile(const std::string& name, ProblemList& problems);
    const FileCheck* CheckFor(const std::string& relative) const;
    void GatherTemplates(const std::vector<std::string>& names, ProblemList& problems,
                         std::map<std::string, std::shared_ptr<const TemplateDesc>>* into,
                         std::vector<AssetDesc>* assets);
    void RunCheck(const FileCheck& check, const std::string& path, ProblemList& problems);

    std::string root_;
    AssetRegistry assets_;
    Manifest manifest_;
    std::mutex templatesMutex_;
    std::map<std::string, std::shared_ptr<const TemplateEntry>, std::less<>> templates_;
    std::vector<std::pair<std::string, FileCheck>> checks_;
    std::mutex scenesMutex_;
    bool keepScenes_ = false;
    std::map<std::string, std::shared_ptr<const SceneDesc>, std::less<>> scenes_;
};

} // namespace platform
