// `velmora validate` and `velmora scenario` (content checks).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "commands.h"
#include "platform/anim/pose_clips.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/data/content_library.h"
#include "platform/data/json_format.h"
#include "platform/render/model.h"
#include "platform/store/store.h"
#include "platform/testing/scenario_runner.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;


// Splits `--assets DIR` and flags from the file arguments. False on a bad option.
bool ParseContentArgs(const Args& args, const char* command, std::optional<std::string>& assets,
                      std::vector<std::string>& files, bool* echoLog) {
    // --log is recognised only when the caller passes echoLog. RunValidate passes nullptr, so
    // there --log falls through to the unknown-option branch and ends the command.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--assets") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "velmora %s: --assets needs a folder\n", command);
                return false;
            }
            // The ++i consumes the value here, so a folder whose name starts with '-' is still
            // taken as the folder and never reaches the option test below.
            assets = args[++i];
        } else if (a == "--log" && echoLog) {
            *echoLog = true;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "velmora %s: unknown option '%s' (see velmora --help)\n", command, a.c_str());
            return false;
        } else {
            files.push_back(a);
        }
    }
    return true;
}

// The kind folder a content file sits in ("clips", "meshes", ...), or "" when it is not under `root`.
std::string KindFolder(const fs::path& file, const fs::path& root) {
    std::error_code ec;
    // Both paths are made canonical first, so symlinks and ".." inside either one can't spoil the
    // comparison. With root /a/assets, the file /a/assets/clips/run.json gives clips/run.json and
    // the result "clips"; /a/other.json gives ../other.json, whose first part is "..", and the
    // result "".
    const fs::path rel = fs::weakly_canonical(file, ec).lexically_relative(fs::weakly_canonical(root, ec));
    if (ec || rel.empty() || *rel.begin() == "..") return "";
    return rel.begin()->string();
}

// Checks one pose clip file or model file; false when the file is of neither kind.
bool ValidateBodyFile(const platform::ContentLibrary& content, const fs::path& file, const fs::path& root,
                      platform::ProblemList& problems) {
    const std::string kind = KindFolder(file, root);
    const std::string ext = file.extension().string();
    const std::string shown = content.DisplayPath(file.string());
    if (kind == "clips" && ext == ".json") {
        // The loaded clips are thrown away, since only what lands in problems matters. True means
        // the file was of this kind and counts as checked, even when it has faults.
        platform::PoseClips::LoadFile(file.string(), shown, problems);
        return true;
    }
    if (kind == "meshes" && (ext == ".json" || ext == ".gltf" || ext == ".glb")) {
        platform::LoadModelFile(file.string(), shown, problems);
        return true;
    }
    return false;
}

// Every pose clip file and model under the content folder.
size_t ValidateBodies(const platform::ContentLibrary& content, const fs::path& root, platform::ProblemList& problems) {
    size_t files = 0;
    for (const char* folder : {"clips", "meshes"}) {
        std::error_code ec;
        std::vector<fs::path> found;
        // A folder that doesn't exist sets ec when the iterator is built, so the body never runs
        // and that kind adds no files and no problem.
        for (auto it = fs::recursive_directory_iterator(root / folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file(ec)) found.push_back(it->path());
        // Directory iteration has no fixed order; sorting makes the problems come out in the same
        // order on every run.
        std::sort(found.begin(), found.end());
        for (const fs::path& f : found) files += ValidateBodyFile(content, f, root, problems) ? 1 : 0;
    }
    return files;
}

// The .json files `paths` name: a file as given, a folder's files found under it, sorted.
bool CollectJsonFiles(const std::vector<std::string>& paths, std::vector<fs::path>& out) {
    // The order of the arguments is kept and only the files within one folder are sorted: "z.json
    // dir" puts z.json ahead of everything in dir. A file named outright is taken whatever its
    // extension, while a folder yields only .json files. A file reached twice is listed twice.
    for (const std::string& p : paths) {
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            std::vector<fs::path> found;
            for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                if (it->is_regular_file(ec) && it->path().extension() == ".json") found.push_back(it->path());
            std::sort(found.begin(), found.end());
            out.insert(out.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(p, ec)) {
            out.emplace_back(p);
        } else {
            std::fprintf(stderr, "velmora format: '%s': no such file or folder\n", p.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

// The whole file list is collected before the first file is opened, so a mistyped path ends the
// command with nothing rewritten. After that each file stands alone: a fault in one is counted and
// the loop goes on to the next. No content folder is looked up, so this works on files anywhere.
int RunFormat(const Args& args) {
    bool check = false;
    std::vector<std::string> paths;
    for (const std::string& a : args) {
        if (a == "--check") check = true;
        else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "velmora format: unknown option '%s' (see velmora --help)\n", a.c_str());
            return 2;
        } else paths.push_back(a);
    }
    std::vector<fs::path> files;
    if (paths.empty()) {
        std::fprintf(stderr, "usage: velmora format [--check] FILE|FOLDER...\n");
        return 2;
    }
    if (!CollectJsonFiles(paths, files)) return 2;
    size_t changed = 0, faulty = 0;
    for (const fs::path& f : files) {
        // Binary mode on both reading and writing keeps line endings as they are, so the
        // comparison of before and after is byte for byte.
        std::ifstream in(f, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Reading through rdbuf() leaves the state of in alone, so this catches a file that did
        // not open. An empty file passes, with before as an empty string.
        if (!in && !in.eof()) {
            std::fprintf(stderr, "%s: cannot be read\n", f.string().c_str());
            ++faulty;
            continue;
        }
        const std::string before = text.str();
        std::string after;
        platform::ProblemList problems;
        if (!platform::json::FormatText(before, f.string(), after, problems)) {
            for (const platform::ContentProblem& p : problems) std::printf("%s\n", platform::FormatProblem(p).c_str());
            ++faulty;
            continue;
        }
        // A file already in layout is never written, so its modification time stays as it was.
        if (after == before) continue;
        ++changed;
        if (check) {
            std::printf("%s: not formatted\n", f.string().c_str());
            continue;
        }
        // Written beside the file, then moved over it: an interrupted run never leaves half a file.
        const fs::path temp = f.string() + ".formatting";
        std::error_code ec;
        {
            // The inner scope closes the stream before the rename below, so the file is complete
            // and no longer open when it takes its final name.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << after;
            // The flush brings a failed write, such as a full disk, to light here. Left to the
            // destructor it would pass unseen and the rename would put a cut-off file in place of
            // the good one.
            if (!out.flush()) ec = std::make_error_code(std::errc::io_error);
        }
        if (!ec) fs::rename(temp, f, ec);
        if (ec) {
            fs::remove(temp, ec);
            std::fprintf(stderr, "%s: cannot be written\n", f.string().c_str());
            ++faulty;
        }
    }
    std::printf("%zu file%s, %zu %s, %zu with faults\n", files.size(), files.size() == 1 ? "" : "s", changed,
                check ? "not formatted" : "formatted", faulty);
    // Faults outrank layout: with --check, one unformatted file and one that can't be parsed give
    // 2, and the unformatted one alone gives 1. Without --check that same file is rewritten and
    // the status is 0.
    return faulty ? 2 : (check && changed ? 1 : 0);
}

namespace {
} // namespace

int RunValidate(const Args& args) {
    std::optional<std::string> assets;
    std::vector<std::string> paths;
    if (!ParseContentArgs(args, "validate", assets, paths, nullptr)) return 2;
    std::optional<std::string> root = FindAssets(assets);
    if (!root) return 2;

    platform::ContentLibrary content(*root);
    platform::AddEngineContentChecks(content);
    platform::ProblemList problems;
    size_t files = 0;
    if (paths.empty()) {
        // The two counts are added because pose clips and models are checked by their own loaders,
        // in a second pass after the library's.
        files = content.ValidateAll(problems);
        files += ValidateBodies(content, *root, problems);
    } else {
        std::error_code ec;
        for (const std::string& p : paths) {
            // A relative path is resolved against the working directory, not the content folder,
            // even when --assets is given.
            const fs::path full = fs::absolute(p, ec);
            // The clip and model check goes first and returns false for other kinds, which hands
            // the path on to the library. Each path therefore takes one route only.
            if (ValidateBodyFile(content, full, *root, problems)) ++files;
            else files += content.ValidatePath(full.string(), problems);
        }
    }
    std::set<std::string> printed; // a template's problems come back with every scene that uses it
    for (const platform::ContentProblem& p : problems) {
        std::string line = platform::FormatProblem(p);
        // insert().second is true only the first time a line is seen. Three problems of which two
        // read the same print two lines, and the summary and exit status use that count as well.
        if (printed.insert(line).second) std::printf("%s\n", line.c_str());
    }
    std::printf("%zu file%s checked, %zu problem%s\n", files, files == 1 ? "" : "s", printed.size(),
                printed.size() == 1 ? "" : "s");
    return printed.empty() ? 0 : 1;
}

int RunScenario(const Args& args) {
    std::optional<std::string> assets;
    std::vector<std::string> files;
    bool echoLog = false;
    if (!ParseContentArgs(args, "scenario", assets, files, &echoLog)) return 2;
    if (files.empty()) {
        std::fprintf(stderr, "usage: velmora scenario [--assets DIR] [--log] FILE...\n");
        return 2;
    }
    std::optional<std::string> root = FindAssets(assets);
    if (!root) return 2;

    // Each scenario gets the game's whole engine (systems, scenes, and a fresh in-memory store
    // unless the scenario asked for a file-backed one, which the runner has set already).
    platform::ScenarioOptions options;
    options.assetsRoot = *root;
    // The lambda holds its own copy of the root path, so it doesn't depend on this function's
    // local variable. Returning shared_ptr<void> lets the runner own the engine without knowing
    // its type; the pointer still destroys it as an Engine.
    options.install = [assetsRoot = *root](platform::World& world) -> std::shared_ptr<void> {
        return std::make_shared<platform::Engine>(
            world, platform::EngineOptions{.assetsRoot = assetsRoot, .store = world.Service<platform::Store>()});
    };
    options.echoLog = echoLog;
    platform::ScenarioTotals totals = platform::RunScenarioFiles(files, options, std::cout);
    return totals.failed == 0 ? 0 : 1;
}

} // namespace velmora
