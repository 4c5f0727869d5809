/*
 * Formats messages and passes them to Keep, which echoes them to stderr and stores them for
 * Captured, Contains and Count. Settings and captured lines share one state object, so a settings
 * change applies from the next message on.
 */
#include "platform/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <deque>

namespace platform::log {
namespace {

struct State {
    Settings settings;
    std::vector<Line> lines;
};

State& S() {
    // Built on first use, so logging works even during another file's static initialisation.
    static State s;
    return s;
}

void Keep(Level level, std::string text) {
    State& s = S();
    if (s.settings.echo) {
        const char* prefix = level == Level::Warn ? "warning: " : level == Level::Error ? "error: " : "";
        std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
    }
    // A limit of 0 turns off capture only; the echo has already happened.
    if (s.settings.captureLimit == 0) return;
    if (s.lines.size() >= s.settings.captureLimit) {
        // Drop the oldest half at once so a long run pays this rarely.
        s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<long>(s.lines.size() / 2));
    }
    s.lines.push_back({level, std::move(text)});
}

std::string Format(const char* fmt, va_list ap) {
    char buf[512];
    va_list copy;
    // vsnprintf uses up the list it is given, so the first pass takes a copy and leaves ap for the
    // second.
    va_copy(copy, ap);
    int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
    va_end(copy);
    if (n < 0) return fmt;
    // n leaves out the terminator: 511 characters fit in buf, 512 need the second pass.
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    big.resize(static_cast<size_t>(n));
    return big;
}

} // namespace

Settings& GetSettings() { return S().settings; }

void Write(Level level, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = Format(fmt, ap);
    va_end(ap);
    Keep(level, std::move(text));
}

void Frame(const char* fmt, ...) {
    if (!S().settings.frameLines) return;
    va_list ap;
    va_start(ap, fmt);
    std::string text = Format(fmt, ap);
    va_end(ap);
    Keep(Level::Info, std::move(text));
}

void WriteText(Level level, std::string_view text) { Keep(level, std::string(text)); }

// Refers to the live list, so a later message can move or drop the lines.
const std::vector<Line>& Captured() { return S().lines; }

void Clear() { S().lines.clear(); }

bool Contains(std::string_view needle) { return Count(needle) > 0; }

size_t Count(std::string_view needle) {
    size_t n = 0;
    // Counts a line once however often it holds the needle; an empty needle matches every line.
    for (const Line& l : S().lines)
        if (l.text.find(needle) != std::string::npos) ++n;
    return n;
}

} // namespace platform::log
