#include "platform/core/component_type.h"

#include <cxxabi.h>

#include <cstdlib>
#include <deque>

namespace platform::detail {

ComponentType& NewComponentType(const char* mangledName) {
    static std::deque<ComponentType> types; // deque: records never move
    ComponentType& t = types.emplace_back();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangledName, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangledName;
    std::free(demangled);
    // Registered components get their scene name later; until then use the bare class name.
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    RenameComponentType(t, name.c_str());
    return t;
}

void RenameComponentType(ComponentType& t, const char* name) {
    t.name = name;
    t.nameId = InternName(t.name);
}

} // namespace platform::detail
