#include "platform/core/set_up_faults.h"

#include "platform/core/component.h"
#include "platform/core/component_type.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace platform {
namespace {

// FindName without interning: false when `s` was never interned (the empty text always was).
bool Known(std::string_view s, NameId& id) {
    id = FindName(s);
    return id != kNoName || s.empty();
}

} // namespace

bool SetUpFaults::Find(const Component& owner, std::string_view key, std::string_view kind, Key& out) {
    out.object = owner.Object().Serial();
    out.type = owner.Type().nameId;
    return Known(key, out.field) && Known(kind, out.kind);
}

bool SetUpFaults::First(const Component& owner, std::string_view key, std::string_view kind) {
    // A fault already told is found without interning, so a per-frame report costs one hash.
    Key k;
    if (Find(owner, key, kind, k)) return said_.insert(k).second;
    k.field = InternName(key);
    k.kind = InternName(kind);
    return said_.insert(k).second;
}

bool SetUpFaults::First(std::string_view key) {
    // Object serials start at 1: serial 0 is the run's own.
    Key k{0, kNoName, kNoName, kNoName};
    if (Known(key, k.field) && said_.contains(k)) return false;
    k.field = InternName(key);
    return said_.insert(k).second;
}

bool SetUpFaults::Report(const Component& owner, std::string_view field, std::string_view problem,
                         std::string_view kind) {
    if (!First(owner, field, kind)) return false;
    LOG_WARN("%s on '%s': field '%.*s' %.*s", owner.Type().name.c_str(), owner.Object().Path().c_str(),
             static_cast<int>(field.size()), field.data(), static_cast<int>(problem.size()), problem.data());
    return true;
}

bool SetUpFaults::Said(const Component& owner, std::string_view key, std::string_view kind) const {
    Key k;
    return Find(owner, key, kind, k) && said_.contains(k);
}

void SetUpFaults::Forget(const Component& owner, std::string_view key, std::string_view kind) {
    Key k;
    if (Find(owner, key, kind, k)) said_.erase(k);
}

} // namespace platform
