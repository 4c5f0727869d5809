/*
 * Reads the manifest, scenes and templates from a content folder, and checks them, collecting
 * every fault in a ProblemList instead of stopping at the first. A scene goes from file to JSON,
 * is merged with its base if it names one, is parsed, and then gathers the templates it uses,
 * directly or through other templates. Most steps decide success by comparing the length of the
 * problem list before and after, so the list may already hold entries and must not shrink in
 * between. Templates are cached with their problems, and scenes without problems can be kept too;
 * each cache has its own mutex, which is not held while files are read. ValidatePath and
 * ValidateAll run the same readers over files and folders purely for their problems.
 */
#include "platform/data/content_library.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/data/json_tree.h"
#include "platform/data/scene_base.h"
#include "platform/data/scene_parser.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

bool ReadFile(const std::string& path, std::string& out) {
    // Binary mode keeps the bytes as they are on disk, with no newline translation. An empty file
    // is a success with empty text, and the JSON parser is left to judge it.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

ContentProblem FileProblem(ProblemKind kind, const std::string& file, std::string detail, int line = 0) {
    ContentProblem p;
    p.kind = kind;
    p.file = file;
    p.line = line;
    p.detail = std::move(detail);
    return p;
}

// Shipped content takes no test fixture: a scene or template outside templates/fixtures/ that
// copies one of them ("template": "fixtures/...") gets one problem per use, naming its line.
void FindFixtureUses(const json::Node& n, const std::string& file, ProblemList& problems) {
    if (n.type == json::Node::Type::Object) {
        for (const json::Member& m : n.members) {
            // rfind with position 0 tests the prefix only: "fixtures/crate" matches,
            // "props/fixtures/crate" does not.
            if (m.first == "template" && m.second.type == json::Node::Type::String &&
                m.second.text.rfind("fixtures/", 0) == 0) {
                ContentProblem p = FileProblem(ProblemKind::BadStructure, file,
                                               "copies the test fixture '" + m.second.text +
                                                   "'; shipped content takes its templates from outside templates/fixtures/",
                                               m.second.line);
                p.field = "template";
                problems.push_back(std::move(p));
            }
            // Goes into the value of each member whatever its key, so uses in nested objects and
            // lists are found at any depth; plain values end the recursion.
            FindFixtureUses(m.second, file, problems);
        }
    } else if (n.type == json::Node::Type::Array) {
        for (const json::Node& item : n.items) FindFixtureUses(item, file, problems);
    }
}

void CheckNoFixtureUses(const std::string& path, const std::string& file, ProblemList& problems) {
    std::string text;
    if (!ReadFile(path, text)) return; // the file's own check reports it
    json::Node root;
    ProblemList parse; // malformed text is the file's own check's to report
    if (!json::Parse(text, file, root, parse)) return;
    // Looks at the file's own JSON, before any base is merged in, so a fixture named in a base
    // scene is not reported against the scene that builds on it.
    FindFixtureUses(root, file, problems);
}

} // namespace

const ManifestEntry* Manifest::ByIndex(int index) const {
    // A plain scan that returns the first match or nullptr. The pointer leads into `scenes`, so it
    // must not be kept while that list is being changed or sorted.
    for (const ManifestEntry& e : scenes)
        if (e.index == index) return &e;
    return nullptr;
}

const ManifestEntry* Manifest::ByName(std::string_view name) const {
    for (const ManifestEntry& e : scenes)
        if (e.name == name) return &e;
    return nullptr;
}

// The assets are mounted here, before any scene or template can be parsed through this library.
ContentLibrary::ContentLibrary(std::string root) : root_(std::move(root)) { assets_.Mount(root_); }
ContentLibrary::~ContentLibrary() = default;

std::string ContentLibrary::FullPath(const std::string& path) const {
    fs::path p(path);
    // Absolute paths pass unchanged and relative ones are taken from the content root, not from
    // the working directory.
    if (p.is_absolute() || root_.empty()) return path;
    return (fs::path(root_) / p).string();
}

std::string ContentLibrary::DisplayPath(const std::string& path) const {
    std::error_code ec;
    fs::path full = fs::weakly_canonical(FullPath(path), ec);
    fs::path root = fs::weakly_canonical(root_, ec);
    fs::path rel = full.lexically_relative(root);
    // A path outside the root is shown as it was given. Inside, the root's own folder name is put
    // in front: with the root /data/content, "scenes/a.json" is shown as "content/scenes/a.json".
    if (ec || rel.empty() || *rel.begin() == "..") return path;
    return (root.filename() / rel).generic_string();
}

// ---------------------------------------------------------------------------
// Manifest

bool ContentLibrary::LoadManifest(ProblemList& problems) {
    Manifest m;
    bool ok = ValidateManifestFile("manifest.json", problems, m);
    // Stored even when problems were found, so the entries that passed can be looked up; the
    // return value tells whether the manifest is whole.
    manifest_ = std::move(m);
    return ok;
}

bool ContentLibrary::ValidateManifestFile(const std::string& path, ProblemList& problems, Manifest& out) {
    // The result compares against this count, so problems already in the caller's list do not make
    // this manifest fail.
    const size_t before = problems.size();
    const std::string file = DisplayPath(path);
    std::string text;
    if (!ReadFile(FullPath(path), text)) {
        problems.push_back(FileProblem(ProblemKind::MissingFile, file, "the manifest cannot be read"));
        return false;
    }
    json::Node top;
    if (!json::Parse(text, file, top, problems)) return false;
    const json::Node* list = top.type == json::Node::Type::Object ? top.Find("scenes") : nullptr;
    if (!list || list->type != json::Node::Type::Array) {
        problems.push_back(FileProblem(ProblemKind::BadStructure, file,
                                       "the manifest holds {\"scenes\": [{\"index\": 0, \"name\": ..., \"file\": ...}, ...]}",
                                       top.line));
        return false;
    }
    for (const json::Node& item : list->items) {
        ManifestEntry e;
        e.line = item.line;
        // An entry that is not an object leaves the three pointers null, and the test below then
        // reports it like one with missing fields.
        bool good = item.type == json::Node::Type::Object;
        const json::Node* index = good ? item.Find("index") : nullptr;
        const json::Node* name = good ? item.Find("name") : nullptr;
        const json::Node* scene = good ? item.Find("file") : nullptr;
        // The upper bound keeps the cast to int exact and limits how many missing indices the gap
        // check at the end can report.
        if (!index || index->type != json::Node::Type::Int || index->integer < 0 || index->integer > 10000 || !name ||
            name->type != json::Node::Type::String || name->text.empty() || !scene ||
            scene->type != json::Node::Type::String) {
            problems.push_back(FileProblem(ProblemKind::BadStructure, file,
                                           "each scene entry is {\"index\": <0 or more>, \"name\": \"...\", "
                                           "\"file\": \"scenes/....json\"}",
                                           item.line));
            // A malformed entry is dropped, so its index can turn up again below as a gap.
            continue;
        }
        // Keys that start with '_' are let through, which leaves room for notes in the manifest.
        // An unknown key is a problem but does not drop the entry.
        for (const auto& [key, v] : item.members)
            if (key != "index" && key != "name" && key != "file" && !key.empty() && key[0] != '_') {
                ContentProblem p = FileProblem(ProblemKind::BadStructure, file,
                                               "unknown key '" + key + "'; a scene entry takes index, name, file",
                                               v.line);
                p.field = key;
                problems.push_back(std::move(p));
            }
        e.index = static_cast<int>(index->integer);
        e.name = name->text;
        e.file = scene->text;
        // The first entry in file order keeps the index. The later one is dropped, so indices in
        // out.scenes are unique and the sort below has one possible result.
        if (const ManifestEntry* other = out.ByIndex(e.index)) {
            problems.push_back(FileProblem(ProblemKind::DuplicateIndex, file,
                                           "index " + std::to_string(e.index) + " is given to '" + other->name +
                                               "' and to '" + e.name + "'",
                                           item.line));
            continue;
        }
        // Checked only for entries whose index was free, so an entry repeated whole is reported
        // once, for its index.
        if (const ManifestEntry* other = out.ByName(e.name)) {
            problems.push_back(FileProblem(ProblemKind::DuplicateName, file,
                                           "'" + e.name + "' is at index " + std::to_string(other->index) +
                                               " and at index " + std::to_string(e.index),
                                           item.line));
            continue;
        }
        // Levels follow the menus: level n (1 to 16) is at index n + 2, named "level" n; scenes past
        // the levels (the tutorial) take their own names.
        if (e.index >= 3 && e.index <= 18 && e.name != "level" + std::to_string(e.index - 2))
            problems.push_back(FileProblem(ProblemKind::BadStructure, file,
                                           "the scene at index " + std::to_string(e.index) + " must be named 'level" +
                                               std::to_string(e.index - 2) + "' (level n is at index n + 2), not '" +
                                               e.name + "'",
                                           item.line));
        std::error_code ec;
        // The entry is still added below when its file is missing or its level name is wrong;
        // otherwise its index would be reported as a gap too.
        if (!fs::is_regular_file(FullPath(e.file), ec))
            problems.push_back(FileProblem(ProblemKind::MissingFile, file,
                                           "scene '" + e.name + "': no file " + DisplayPath(e.file), item.line));
        out.scenes.push_back(std::move(e));
    }
    std::sort(out.scenes.begin(), out.scenes.end(),
              [](const ManifestEntry& a, const ManifestEntry& b) { return a.index < b.index; });
    // `expect` is the lowest index not yet accounted for. With scenes at 0, 1 and 4, it stands at
    // 2 on reaching 4, so 2 and 3 are reported, and it moves on to 5.
    int expect = 0;
    for (const ManifestEntry& e : out.scenes) {
        for (; expect < e.index; ++expect)
            problems.push_back(FileProblem(ProblemKind::MissingIndex, file,
                                           "no scene has index " + std::to_string(expect) +
                                               " (indices run 0, 1, 2, ... without gaps)"));
        expect = e.index + 1;
    }
    // With no entries the loop above never runs, so the missing index 0 has to be reported here.
    if (out.scenes.empty())
        problems.push_back(FileProblem(ProblemKind::MissingIndex, file, "no scene has index 0 (the main menu)"));
    return problems.size() == before;
}

// ---------------------------------------------------------------------------
// Scenes and templates

std::shared_ptr<const SceneDesc> ContentLibrary::ParseSceneFile(const std::string& path, ProblemList& problems) {
    const std::string full = FullPath(path);
    {
        std::lock_guard lock(scenesMutex_);
        // Only scenes without problems are kept, so returning one with nothing added to the list
        // is correct. Edits to the file are not seen until KeepParsedScenes(false) empties the
        // store.
        if (keepScenes_)
            if (auto kept = scenes_.find(full); kept != scenes_.end()) return kept->second;
    }
    std::string text;
    const std::string file = DisplayPath(path);
    if (!ReadFile(full, text)) {
        problems.push_back(FileProblem(ProblemKind::MissingFile, file, "the scene file cannot be read"));
        return nullptr;
    }
    auto scene = ParseSceneText(text, file, problems);
    // A refused scene is not stored, so asking for it again reads the file and reports its
    // problems again.
    if (scene) {
        std::lock_guard lock(scenesMutex_);
        // The flag is tested again because it may have changed while the file was parsed without
        // the lock. If another thread stored the same scene first, emplace leaves that one in
        // place and this caller gets its own equal copy.
        if (keepScenes_) scenes_.emplace(full, scene);
    }
    return scene;
}

void ContentLibrary::KeepParsedScenes(bool keep) {
    std::lock_guard lock(scenesMutex_);
    keepScenes_ = keep;
    // Dropping the store does not end scenes in use: callers share ownership of what they were
    // given.
    if (!keep) scenes_.clear();
}

std::shared_ptr<const SceneDesc> ContentLibrary::ParseSceneText(std::string_view text, const std::string& file,
                                                                ProblemList& problems) {
    // Problems the reading itself finds (a duplicate key) refuse the scene as well.
    const size_t before = problems.size();
    json::Node top;
    if (!json::Parse(text, file, top, problems)) return nullptr;
    auto scene = ParseSceneNode(top, file, problems);
    return problems.size() == before ? scene : nullptr;
}

std::shared_ptr<const SceneDesc> ContentLibrary::ParseSceneNode(const json::Node& node, const std::string& file,
                                                                ProblemList& problems) {
    // Starts its own count because this can be called with a node directly; problems found while
    // reading the text are ParseSceneText's to count.
    const size_t before = problems.size();
    auto scene = std::make_shared<SceneDesc>();
    scene->file = file;
    detail::FileUses uses;
    const json::Node* base = node.type == json::Node::Type::Object ? node.Find("base") : nullptr;
    if (base) {
        json::Node merged;
        // The merged tree takes the place of the scene's own, but problems in it are filed under
        // the scene's name, not the base's.
        if (!MergeBase(node, *base, file, problems, merged)) return nullptr;
        detail::ParseSceneTop(*this, merged, file, problems, *scene, uses);
    } else {
        detail::ParseSceneTop(*this, node, file, problems, *scene, uses);
    }
    // A scene without a name takes its file's: "content/scenes/arena.json" becomes "arena".
    if (scene->name.empty()) scene->name = fs::path(file).stem().string();

    // Gather the templates the scene copies or names, and theirs in turn; each one's own
    // problems are reported once, with its file.
    scene->assets = uses.assets;
    // Extends scene->assets, already filled with the scene's own, by those of the templates; it
    // must therefore run after that assignment, which would overwrite them.
    GatherTemplates(uses.templates, problems, &scene->templates, &scene->assets);
    if (problems.size() != before) return nullptr;
    return scene;
}

void ContentLibrary::GatherTemplates(const std::vector<std::string>& names, ProblemList& problems,
                                     std::map<std::string, std::shared_ptr<const TemplateDesc>>* into,
                                     std::vector<AssetDesc>* assets) {
    // Each name is handled once, so templates that use each other cannot keep the queue going and
    // no template's problems are added twice in one call.
    std::set<std::string, std::less<>> seen;
    std::deque<std::string> queue(names.begin(), names.end());
    while (!queue.empty()) {
        std::string name = std::move(queue.front());
        queue.pop_front();
        if (!seen.insert(name).second) continue;
        // Every template is asked for with a fresh list, since the queue is a walk over names and
        // not a nested load.
        std::vector<std::string> loading;
        auto entry = TemplateFor(name, loading);
        if (!entry->found) continue; // a missing one was reported where it was named
        // A faulty template (even one that is not JSON) refuses whatever pulls it in.
        problems.insert(problems.end(), entry->problems.begin(), entry->problems.end());
        // Queued before the check on desc, though a template that is not JSON has no uses to
        // queue.
        for (const std::string& u : entry->uses) queue.push_back(u);
        if (!entry->desc) continue;
        if (into) into->emplace(name, entry->desc);
        // Two assets are the same when both kind and name match; the scan keeps the first and
        // preserves the order of the list.
        if (assets)
            for (const AssetDesc& a : entry->assets) {
                bool have = false;
                for (const AssetDesc& b : *assets) have = have || (a.kind == b.kind && a.name == b.name);
                if (!have) assets->push_back(a);
            }
    }
}

bool ContentLibrary::MergeBase(const json::Node& top, const json::Node& base, const std::string& file,
                               ProblemList& problems, json::Node& out) {
    using Type = json::Node::Type;
    if (base.type != Type::String || !detail::IsBaseScenePath(base.text)) {
        problems.push_back(FileProblem(ProblemKind::BadStructure, file,
                                       "field 'base': expected a scene file under scenes/ (\"scenes/....json\"), got " +
                                           (base.type == Type::String ? "\"" + base.text + "\"" : std::string("a non-text value")),
                                       base.line));
        return false;
    }
    std::string text;
    const std::string baseFile = DisplayPath(base.text);
    if (!ReadFile(FullPath(base.text), text)) {
        problems.push_back(FileProblem(ProblemKind::MissingFile, file,
                                       "field 'base': the base scene '" + base.text + "' cannot be read", base.line));
        return false;
    }
    // Parses the base straight into `out`, which then becomes the tree that the scene's own
    // members are laid over.
    if (!json::Parse(text, baseFile, out, problems)) return false;
    if (out.type != Type::Object) {
        problems.push_back(FileProblem(ProblemKind::BadStructure, baseFile, "a base scene holds {\"objects\": [...]}"));
        return false;
    }
    // Bases go one level deep. Refusing a second level also stops a scene from reaching itself
    // through a chain of bases.
    if (out.Find("base")) {
        problems.push_back(FileProblem(ProblemKind::BadStructure, file,
                                       "field 'base': the base scene '" + base.text +
                                           "' has a base of its own; a base must be a scene of its own",
                                       base.line));
        return false;
    }
    // The scene's own name (or, without one, its file's) wins over the base's.
    std::erase_if(out.members, [](const auto& m) { return m.first == "name"; });
    for (const auto& [key, v] : top.members) {
        if (key == "base") continue;
        if (key == "objects") {
            // Object lists are merged only when both sides have one; if the base has none, the
            // scene's list is taken over whole.
            json::Node* list = nullptr;
            for (auto& [k, mine] : out.members)
                if (k == "objects") list = &mine;
            if (list)
                detail::MergeObjectList(*list, v);
            else
                out.members.emplace_back(key, v);
        } else {
            // Appended after the base's members without removing one of the same key; only "name"
            // was taken out beforehand.
            out.members.emplace_back(key, v);
        }
    }
    return true;
}

std::shared_ptr<const ContentLibrary::TemplateEntry> ContentLibrary::TemplateFor(std::string_view name,
                                                                                  std::vector<std::string>& loading) {
    {
        // Held for the look-up only, so reading and parsing one template does not block threads
        // that ask for others.
        std::lock_guard lock(templatesMutex_);
        auto it = templates_.find(name);
        if (it != templates_.end()) return it->second;
    }
    auto entry = std::make_shared<TemplateEntry>();
    const std::string rel = "templates/" + std::string(name) + ".json";
    const std::string file = DisplayPath(rel);
    std::string text;
    // An empty name or one containing ".." is treated as not found, which keeps the path from
    // climbing out of templates/. The miss is cached as well, so a file added later is seen only
    // after ClearTemplateCache.
    if (!name.empty() && name.find("..") == std::string_view::npos && ReadFile(FullPath(rel), text)) {
        entry->found = true;
        json::Node top;
        // Problems go into the entry rather than to the caller; GatherTemplates passes them on to
        // each one that needs the template.
        if (json::Parse(text, file, top, entry->problems)) {
            auto desc = std::make_shared<TemplateDesc>();
            detail::FileUses uses;
            // The name is on `loading` exactly while its own file is parsed, so the list is the
            // chain of templates being read at that moment.
            loading.emplace_back(name);
            detail::ParseTemplateTop(*this, top, std::string(name), file, entry->problems, loading, *desc, uses);
            loading.pop_back();
            // Set even if parsing found problems, so a non-null desc alone does not mean the
            // template is good; entry->problems must be looked at too.
            entry->desc = std::move(desc);
            entry->uses = std::move(uses.templates);
            entry->assets = std::move(uses.assets);
        }
    }
    std::lock_guard lock(templatesMutex_);
    // If another thread cached the same name meanwhile, emplace keeps that entry and it is
    // returned, so all callers share one.
    auto [it, inserted] = templates_.emplace(std::string(name), entry);
    return it->second;
}

std::shared_ptr<const TemplateDesc> ContentLibrary::GetTemplate(std::string_view name, ProblemList& problems) {
    std::vector<std::string> loading;
    auto entry = TemplateFor(name, loading);
    // A missing template gives nullptr without adding a problem; the caller has to report it where
    // the name was used.
    if (!entry->found) return nullptr;
    const size_t before = problems.size();
    // Adds the template's problems and those of every template it pulls in, so one faulty template
    // deep down refuses this one as well.
    GatherTemplates({std::string(name)}, problems, nullptr, nullptr);
    return problems.size() == before ? entry->desc : nullptr;
}

void ContentLibrary::ClearTemplateCache() {
    std::lock_guard lock(templatesMutex_);
    // Later requests read the files again. Scenes already parsed keep the template descriptions
    // they hold, through shared ownership.
    templates_.clear();
}

// ---------------------------------------------------------------------------
// Whole-content checks

bool ContentLibrary::ValidateTemplateFile(const std::string& name, ProblemList& problems) {
    const size_t before = problems.size();
    std::vector<std::string> loading;
    auto entry = TemplateFor(name, loading);
    if (!entry->found) {
        // Unlike GetTemplate, this reports the missing file itself, because no scene named it.
        problems.push_back(FileProblem(ProblemKind::MissingFile, DisplayPath("templates/" + name + ".json"),
                                       "the template file cannot be read"));
        return false;
    }
    GatherTemplates({name}, problems, nullptr, nullptr); // its own problems and those of what it pulls in
    return problems.size() == before;
}

void ContentLibrary::AddFileCheck(std::string where, FileCheck check) {
    // Order of registration matters: CheckFor takes the first match, so a check for one file must
    // be added before the check for the folder around it.
    checks_.emplace_back(std::move(where), std::move(check));
}

const ContentLibrary::FileCheck* ContentLibrary::CheckFor(const std::string& relative) const {
    for (const auto& [where, check] : checks_) {
        // `where` is either one file or a folder. The character after the prefix must be '/', so
        // "tuning" covers "tuning/waves.json" but not "tuning2/waves.json".
        if (relative == where) return &check;
        if (relative.size() > where.size() && relative.compare(0, where.size(), where) == 0 &&
            relative[where.size()] == '/')
            return &check;
    }
    return nullptr;
}

void ContentLibrary::RunCheck(const FileCheck& check, const std::string& path, ProblemList& problems) {
    const std::string file = DisplayPath(path);
    std::string text;
    // An unreadable file is reported here, so a check is called only with text that was read.
    if (!ReadFile(FullPath(path), text)) {
        problems.push_back(FileProblem(ProblemKind::MissingFile, file, "the file cannot be read"));
        return;
    }
    check(text, file, problems);
}

size_t ContentLibrary::ValidatePath(const std::string& path, ProblemList& problems) {
    std::error_code ec;
    const fs::path full = FullPath(path);
    if (fs::is_directory(full, ec)) {
        std::vector<fs::path> files;
        for (auto it = fs::recursive_directory_iterator(full, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
        std::sort(files.begin(), files.end());
        size_t n = 0;
        for (const fs::path& f : files) n += ValidatePath(f.string(), problems);
        return n;
    }
    if (!fs::is_regular_file(full, ec)) {
        problems.push_back(FileProblem(ProblemKind::MissingFile, path, "no such file or folder"));
        // A missing path counts as one file looked at, so the caller's total still includes it.
        return 1;
    }
    const fs::path canon = fs::weakly_canonical(full, ec);
    const fs::path root = fs::weakly_canonical(root_, ec);
    const fs::path rel = canon.lexically_relative(root);
    // Compared in canonical form, so links and ".." are resolved before the path is judged to be
    // in the content folder.
    const bool inside = !rel.empty() && *rel.begin() != "..";
    if (inside && rel == "manifest.json") {
        // Checked into a local manifest; the one set by LoadManifest stays as it was.
        Manifest m;
        ValidateManifestFile(canon.string(), problems, m);
        return 1;
    }
    // Registered checks come before the template and scene rules, so a check registered inside one
    // of those folders takes its files over.
    if (inside)
        if (const FileCheck* check = CheckFor(rel.generic_string())) {
            RunCheck(*check, canon.string(), problems);
            return 1;
        }
    // Fixtures may build on one another, so files in this folder are left out of the fixture
    // check.
    const bool fixture = inside && rel.generic_string().rfind("templates/fixtures/", 0) == 0;
    if (inside && !fixture && (*rel.begin() == "templates" || *rel.begin() == "scenes"))
        CheckNoFixtureUses(canon.string(), DisplayPath(canon.string()), problems);
    if (inside && *rel.begin() == "templates") {
        // "templates/props/crate.json" becomes "props/crate", the form in which templates are
        // named and cached.
        fs::path name = rel.lexically_relative("templates");
        name.replace_extension();
        ValidateTemplateFile(name.generic_string(), problems);
        return 1;
    }
    // Whatever no rule above claimed is read as a scene, including files outside the content
    // folder.
    ParseSceneFile(canon.string(), problems);
    return 1;
}

size_t ContentLibrary::ValidateAll(ProblemList& problems) {
    const size_t before = problems.size();
    // Starts at 1 for the manifest, which is checked whether or not it can be read.
    size_t files = 1;
    Manifest m;
    ValidateManifestFile("manifest.json", problems, m);
    std::set<std::string> seen;
    std::error_code ec;
    for (const ManifestEntry& e : m.scenes) {
        if (!fs::is_regular_file(FullPath(e.file), ec)) continue; // reported with the manifest
        // `seen` holds canonical paths, so a scene listed twice, or found again in the scenes
        // folder below, is checked and counted once.
        if (!seen.insert(fs::weakly_canonical(FullPath(e.file), ec).string()).second) continue;
        ParseSceneFile(e.file, problems);
        CheckNoFixtureUses(FullPath(e.file), DisplayPath(e.file), problems);
        ++files;
    }
    std::vector<std::string> folders = {"scenes", "templates"};
    // A registered place may lie inside scenes or templates; `seen` keeps its files from being
    // checked again.
    for (const auto& [where, check] : checks_) folders.push_back(where);
    for (const std::string& folder : folders) {
        const fs::path dir = FullPath(folder);
        // A registered place can be a single file, which the folder walk below would not find.
        if (fs::is_regular_file(dir, ec)) {
            if (seen.insert(fs::weakly_canonical(dir, ec).string()).second) files += ValidatePath(dir.string(), problems);
            continue;
        }
        // A folder that does not exist is not a problem here.
        if (!fs::is_directory(dir, ec)) continue;
        std::vector<fs::path> found;
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension() == ".json") found.push_back(it->path());
        // Directory order is unspecified; sorting makes the problems come out in the same order on
        // each run.
        std::sort(found.begin(), found.end());
        for (const fs::path& f : found) {
            if (!seen.insert(fs::weakly_canonical(f, ec).string()).second) continue;
            files += ValidatePath(f.string(), problems);
        }
    }
    // A template's problems come back with every scene that uses it: keep the first of each line.
    std::set<std::string> lines;
    // Starts after the problems the caller already had, so those are neither removed nor compared.
    auto first = problems.begin() + static_cast<long>(before);
    // Two problems are the same when their formatted text is equal. `lines` is captured by
    // reference because the algorithm may copy the predicate, and all copies must share one set.
    auto kept = std::remove_if(first, problems.end(),
                               [&](const ContentProblem& p) { return !lines.insert(FormatProblem(p)).second; });
    problems.erase(kept, problems.end());
    return files;
}

} // namespace platform
