#pragma once
// Shared by the fuzz targets: a private scratch folder per process, and a quiet log
// that is emptied after every input so a long run stays flat.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.h"

namespace fuzz {

namespace fs = std::filesystem;

/// A folder of this process's own, removed when the process ends.
inline const fs::path& Scratch() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Scratch(), ec);
        });
        return fs::path(pattern);
    }();
    return dir;
}

inline void Write(const fs::path& p, std::string_view bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Splits `text` at each "\n@@\n": the first part and the ones after it.
inline std::vector<std::string_view> Parts(std::string_view text) {
    std::vector<std::string_view> parts;
    constexpr std::string_view kCut = "\n@@\n";
    while (true) {
        const size_t at = text.find(kCut);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + kCut.size());
    }
}

/// Call once per input: the log writes nothing and keeps nothing between inputs.
inline void QuietLog() {
    platform::log::GetSettings().echo = false;
    platform::log::Clear();
}

} // namespace fuzz
