#include "game_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace velmora {
namespace {

bool ParseNumber(const std::string& s, long long& out) {
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return !s.empty() && *end == '\0';
}

} // namespace

bool ParseBoundedNumber(const char* name, const std::string& text, long long lo, long long hi, long long& out) {
    errno = 0;
    if (ParseNumber(text, out) && errno == 0 && out >= lo && out <= hi) return true;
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
            if (!ParseNumber(*v, n) || n < 0) {
                std::fprintf(stderr, "velmora: --frames takes a whole number >= 0, not '%s'\n", v->c_str());
                return false;
            }
            out.frames = static_cast<long>(n);
        } else if (a == "--seed") {
            const std::string* v = value("--seed");
            if (!v) return false;
            if (!ParseNumber(*v, n) || n < 0) {
                std::fprintf(stderr, "velmora: --seed takes a whole number >= 0, not '%s'\n", v->c_str());
                return false;
            }
            out.seed = static_cast<uint64_t>(n);
        } else if (a == "--hash-every") {
            const std::string* v = value("--hash-every");
            if (!v || !ParseBoundedNumber("--hash-every", *v, 1, kMaxHashEvery, n)) return false;
            out.hashEvery = static_cast<int>(n);
        } else if (a == "--scene" || a == "--store" || a == "--assets" || a == "--screenshot" || a == "--record") {
            const std::string* v = value(a.c_str());
            if (!v) return false;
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
    return true;
}

} // namespace velmora
