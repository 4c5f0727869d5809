/*
 * Turns the game's command line into a GameOptions and holds the strict number parsing that other
 * commands share. ParseGameOptions walks the arguments once, and an option with a value moves the
 * index past it. Numbers must fill the whole text and lie in range, and the first bad argument
 * prints a message to stderr and ends the parse.
 */
#include "game_options.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace velmora {

// from_chars skips no spaces and takes no '+', and ptr must reach the end, so " 5", "+5" and "12x"
// all fail. "-5" does parse, and is then refused by the range unless min allows it. A value too
// big for long long comes back as an error code. On failure out keeps its old value.
bool ParseWholeNumber(const std::string& s, long long min, long long max, long long& out) {
    long long v = 0;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v, 10);
    if (s.empty() || ec != std::errc() || ptr != end || v < min || v > max) return false;
    out = v;
    return true;
}

namespace {

// Kept apart from ParseWholeNumber because a seed may use all 64 bits, beyond what long long
// holds. For an unsigned type from_chars accepts no minus sign, so "-1" is refused and does not
// wrap round to the largest value.
bool ParseSeed(const std::string& s, uint64_t& out) {
    uint64_t v = 0;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v, 10);
    if (s.empty() || ec != std::errc() || ptr != end) return false;
    out = v;
    return true;
}

// The most frames a run may be asked for (about 53 years at 60 frames a second).
constexpr long long kMaxFrames = 100'000'000'000LL;

} // namespace

bool ParseBoundedNumber(const char* name, const std::string& text, long long lo, long long hi, long long& out) {
    if (ParseWholeNumber(text, lo, hi, out)) return true;
    std::fprintf(stderr, "velmora: %s takes a whole number from %lld to %lld, not '%s'\n", name, lo, hi, text.c_str());
    return false;
}

bool ParseGameOptions(const Args& args, GameOptions& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "velmora: %s needs a value\n", name);
                return nullptr;
            }
            // i is captured by reference, so this also moves the loop past the value, which is
            // then not read as an option.
            return &args[++i];
        };
        long long n = 0;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--quiet-frame-log") {
            out.quietFrameLog = true;
        } else if (a == "--frames") {
            const std::string* v = value("--frames");
            if (!v) return false;
            if (!ParseWholeNumber(*v, 0, kMaxFrames, n)) {
                std::fprintf(stderr, "velmora: --frames takes a whole number from 0 to %lld, not '%s'\n", kMaxFrames,
                             v->c_str());
                return false;
            }
            out.frames = static_cast<long>(n);
        } else if (a == "--seed") {
            const std::string* v = value("--seed");
            if (!v) return false;
            if (!ParseSeed(*v, out.seed)) {
                std::fprintf(stderr, "velmora: --seed takes a whole number from 0 to %llu, not '%s'\n",
                             static_cast<unsigned long long>(UINT64_MAX), v->c_str());
                return false;
            }
        } else if (a == "--hash-every") {
            const std::string* v = value("--hash-every");
            if (!v || !ParseBoundedNumber("--hash-every", *v, 1, kMaxHashEvery, n)) return false;
            out.hashEvery = static_cast<int>(n);
        } else if (a == "--scene" || a == "--store" || a == "--assets" || a == "--screenshot" || a == "--record") {
            const std::string* v = value(a.c_str());
            if (!v) return false;
            if (v->empty()) {
                std::fprintf(stderr, "velmora: %s needs a value, not an empty one\n", a.c_str());
                return false;
            }
            // An option given twice keeps its last value.
            if (a == "--scene") out.scene = *v;
            if (a == "--store") out.store = *v;
            if (a == "--assets") out.assets = *v;
            if (a == "--screenshot") out.screenshot = *v;
            if (a == "--record") out.record = *v;
        } else {
            std::fprintf(stderr, "velmora: unknown option '%s' (see velmora --help)\n", a.c_str());
            return false;
        }
    }
    // Options are stored as they are met, so after a false return out may hold those that came
    // before the bad one.
    return true;
}

} // namespace velmora
