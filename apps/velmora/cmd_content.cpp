// `velmora validate` and `velmora scenario` (content checks).
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "commands.h"
#include "platform/engine/engine.h"
#include "platform/data/content_library.h"
#include "platform/testing/scenario_runner.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;


// Splits `--assets DIR` and flags from the file arguments. False on a bad option.
bool ParseContentArgs(const Args& args, const char* command, std::optional<std::string>& assets,
                      std::vector<std::string>& files, bool* echoLog) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--assets") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "velmora %s: --assets needs a folder\n", command);
                return false;
            }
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
        files = content.ValidateAll(problems);
    } else {
        std::error_code ec;
        for (const std::string& p : paths) files += content.ValidatePath(fs::absolute(p, ec).string(), problems);
    }
    std::set<std::string> printed; // a template's problems come back with every scene that uses it
    for (const platform::ContentProblem& p : problems) {
        std::string line = platform::FormatProblem(p);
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

    // Each scenario gets the game's whole engine (systems, a fresh in-memory store, scenes).
    platform::ScenarioOptions options;
    options.assetsRoot = *root;
    options.install = [assetsRoot = *root](platform::World& world) -> std::shared_ptr<void> {
        return std::make_shared<platform::Engine>(world, platform::EngineOptions{.assetsRoot = assetsRoot});
    };
    options.echoLog = echoLog;
    platform::ScenarioTotals totals = platform::RunScenarioFiles(files, options, std::cout);
    return totals.failed == 0 ? 0 : 1;
}

} // namespace velmora
