// Where the game's content folder is.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "commands.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

bool IsContentFolder(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "manifest.json", ec);
}

} // namespace

// The content folder: --assets DIR, else the installed copy (PREFIX/share/velmora/assets beside
// PREFIX/bin), else an assets/ folder beside the executable or above it (a build tree inside the
// checkout), else the checkout it was built from.
std::optional<std::string> FindAssets(const std::optional<std::string>& given) {
    std::error_code ec;
    if (given) {
        if (IsContentFolder(*given)) return fs::absolute(*given, ec).string();
        std::fprintf(stderr, "velmora: %s is not a content folder (it has no manifest.json)\n", given->c_str());
        return std::nullopt;
    }
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path installed = exe.parent_path().parent_path() / "share" / "velmora" / "assets";
        if (IsContentFolder(installed)) return installed.string();
        fs::path dir = exe.parent_path();
        for (int up = 0; up < 6 && !dir.empty(); ++up, dir = dir.parent_path()) {
            if (IsContentFolder(dir / "assets")) return (dir / "assets").string();
            if (dir == dir.parent_path()) break;
        }
    }
#ifdef VELMORA_SOURCE_ASSETS
    if (IsContentFolder(VELMORA_SOURCE_ASSETS)) return std::string(VELMORA_SOURCE_ASSETS);
#endif
    std::fprintf(stderr, "velmora: no content folder found beside the executable; give --assets DIR\n");
    return std::nullopt;
}

} // namespace velmora
