#pragma once
// Command-line options of `velmora` (the game itself).
#include <cstdint>
#include <optional>
#include <string>

#include "commands.h"

namespace velmora {

struct GameOptions {
    bool headless = false;
    long frames = -1;                   // -1: until quit (window) or 600 (headless)
    std::optional<std::string> scene;   // name or index
    std::optional<std::string> store;   // save file path
    std::optional<std::string> assets;  // content folder
    std::optional<std::string> screenshot;
    uint64_t seed = 1;
    bool quietFrameLog = false;
    std::optional<std::string> record;  // write a recording of the run here
    int hashEvery = 10;                 // frames between a recording's state hashes
};

constexpr int kMaxHashEvery = 3600;
/// A whole number written in decimal within [min, max]; false for anything else (no sign
/// tricks, no spaces, nothing past the range taken as its end).
bool ParseWholeNumber(const std::string& s, long long min, long long max, long long& out);

/// Parses the options; false (with a message on stderr) on a bad one.
bool ParseGameOptions(const Args& args, GameOptions& out);

/// Whole number in [lo, hi] for option `name`; false with a message on stderr otherwise.
bool ParseBoundedNumber(const char* name, const std::string& text, long long lo, long long hi, long long& out);

} // namespace velmora
