#pragma once
// The engine's log: plain text lines to stderr and to an in-memory capture that
// tests and scenarios read.
//
// Three levels, one line shape: subject, what happened, what was done. Lines the
// game writes every frame (the level timer's "counter ..." line, say) go through
// LOG_FRAME; the `frameLines` setting silences them without changing behaviour,
// because the text is only formatted when it is going to be kept.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::log {

enum class Level : uint8_t { Info, Warn, Error };

struct Line {
    Level level;
    std::string text; // the message exactly as written, no prefix
};

struct Settings {
    bool echo = true;        // copy every line to stderr
    bool frameLines = true;  // keep per-frame diagnostic lines (LOG_FRAME)
    size_t captureLimit = 20000; // oldest captured lines are dropped past this
};

Settings& GetSettings();

[[gnu::format(printf, 2, 3)]] void Write(Level level, const char* fmt, ...);
/// A per-frame diagnostic line; dropped before formatting when frameLines is off.
[[gnu::format(printf, 1, 2)]] void Frame(const char* fmt, ...);
void WriteText(Level level, std::string_view text);

/// Everything captured since the last Clear(), oldest first.
const std::vector<Line>& Captured();
void Clear();
/// True when a captured line contains `needle`.
bool Contains(std::string_view needle);
/// Number of captured lines that contain `needle`.
size_t Count(std::string_view needle);

/// Silences stderr for its lifetime (tests that provoke warnings on purpose).
class Quiet {
public:
    Quiet() : old_(GetSettings().echo) { GetSettings().echo = false; }
    ~Quiet() { GetSettings().echo = old_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    bool old_;
};

} // namespace platform::log

#define LOG_INFO(...) ::platform::log::Write(::platform::log::Level::Info, __VA_ARGS__)
#define LOG_WARN(...) ::platform::log::Write(::platform::log::Level::Warn, __VA_ARGS__)
#define LOG_ERROR(...) ::platform::log::Write(::platform::log::Level::Error, __VA_ARGS__)
#define LOG_FRAME(...) ::platform::log::Frame(__VA_ARGS__)
