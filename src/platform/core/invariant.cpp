#include "platform/core/invariant.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/log.h"

namespace platform::invariant {
namespace {

#ifdef NDEBUG
bool stops = false;
#else
bool stops = true;
#endif

// The place within the source tree, not the machine's folders.
const char* InTree(const char* file) {
    for (const char* top : {"/src/", "/tests/", "/apps/", "/bench/"})
        if (const char* at = std::strstr(file, top)) return at + 1;
    const char* slash = std::strrchr(file, '/');
    return slash ? slash + 1 : file;
}

} // namespace

bool Stops() { return stops; }

void Broken(const char* file, int line, const char* what) {
    LOG_ERROR("engine invariant broken at %s:%d: %s", InTree(file), line, what);
    if (!stops) return;
    // Said on stderr whatever the log's settings: the run ends here.
    std::fprintf(stderr, "engine invariant broken at %s:%d: %s\n", InTree(file), line, what);
    std::fflush(stderr);
    std::abort();
}

Tolerated::Tolerated() : old_(stops) { stops = false; }
Tolerated::~Tolerated() { stops = old_; }

} // namespace platform::invariant
