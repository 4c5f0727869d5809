// `velmora validate` and `velmora scenario` (content checks).
#include <cstdio>

#include "commands.h"

namespace velmora {

int RunValidate(const Args&) {
    std::fprintf(stderr, "velmora: content validation is not in this build yet\n");
    return 2;
}

int RunScenario(const Args&) {
    std::fprintf(stderr, "velmora: the scenario runner is not in this build yet\n");
    return 2;
}

} // namespace velmora
