#pragma once
// The velmora executable's commands. Each returns the process exit status.
#include <optional>
#include <string>
#include <vector>

namespace velmora {

using Args = std::vector<std::string>;

/// `velmora [options]`: the game, in a window where one exists, else headless.
int RunGame(const Args& args);
/// `velmora bench attackers N FRAMES`: the whole-loop benchmark of the core.
int RunBench(const Args& args);
/// `velmora validate [PATH...]`: checks content, prints every problem.
int RunValidate(const Args& args);
/// `velmora format [--check] FILE|FOLDER...`: rewrites content files in their one layout
/// (--check: lists the files not in it, changing nothing; exit 1 when there are any).
int RunFormat(const Args& args);
/// `velmora scenario FILE...`: scripted headless checks.
int RunScenario(const Args& args);
/// `velmora replay FILE [--window]`: plays a recorded run back, checking its state hashes.
int RunReplay(const Args& args);
/// `velmora bot LEVEL [--seed N] [--record FILE]`: a test player plays one level.
int RunBot(const Args& args);
/// `velmora soak MINUTES`: headless play through every scene, failing on memory growth.
int RunSoak(const Args& args);

/// The content folder: `given` (--assets DIR), else an assets/ folder beside the executable
/// or above it, else the installed copy, else the checkout it was built from. nullopt, with a
/// message on stderr, when there is none.
std::optional<std::string> FindAssets(const std::optional<std::string>& given);

void PrintUsage();
const char* VersionText();

} // namespace velmora
