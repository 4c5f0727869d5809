/*
 * Remembers which set-up faults were told, as name ids grouped by object serial, so a repeat is
 * recognised by comparing ids instead of text. Texts are looked up before they are interned: a
 * name the table has never seen cannot belong to a stored fault, so Said and Forget stop there,
 * and only the First overloads intern. Report is First plus a log line. count_ equals the total
 * length of the stored lists, so whatever adds or removes entries adjusts it too.
 */
#include "platform/core/set_up_faults.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/component_type.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace platform {
namespace {

// FindName without interning: false when `s` was never interned (the empty text always was).
bool Known(std::string_view s, NameId& id) {
    id = FindName(s);
    // kNoName may mean either "unknown" or "empty text"; the second test lets an omitted kind
    // count as known.
    return id != kNoName || s.empty();
}

} // namespace

// Object and type are filled in even when the result is false; First relies on that and then
// supplies only the two names.
bool SetUpFaults::Find(const Component& owner, std::string_view key, std::string_view kind, Key& out) {
    out.object = owner.Object().Serial();
    out.told.type = owner.Type().nameId;
    return Known(key, out.told.field) && Known(kind, out.told.kind);
}

bool SetUpFaults::Contains(const Key& k) const {
    auto it = said_.find(k.object);
    return it != said_.end() && std::find(it->second.begin(), it->second.end(), k.told) != it->second.end();
}

bool SetUpFaults::Insert(const Key& k) {
    // operator[] creates a list for a new object, and it cannot stay empty: nothing matches in an
    // empty list, so the push below follows.
    std::vector<Told>& told = said_[k.object];
    if (std::find(told.begin(), told.end(), k.told) != told.end()) return false;
    told.push_back(k.told);
    ++count_;
    return true;
}

bool SetUpFaults::First(const Component& owner, std::string_view key, std::string_view kind) {
    // A fault already told is found without interning, so a per-frame report costs one hash.
    Key k;
    if (Find(owner, key, kind, k)) return Insert(k);
    k.told.field = InternName(key);
    k.told.kind = InternName(kind);
    return Insert(k);
}

bool SetUpFaults::First(std::string_view key) {
    // Object serials start at 1: serial 0 is the run's own.
    Key k{0, {kNoName, kNoName, kNoName}};
    if (Known(key, k.told.field) && Contains(k)) return false;
    k.told.field = InternName(key);
    return Insert(k);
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
    return Find(owner, key, kind, k) && Contains(k);
}

void SetUpFaults::Forget(const Component& owner, std::string_view key, std::string_view kind) {
    Key k;
    if (!Find(owner, key, kind, k)) return;
    auto it = said_.find(k.object);
    if (it == said_.end()) return;
    // Insert refuses duplicates, so this removes one entry or none.
    count_ -= static_cast<size_t>(std::erase(it->second, k.told));
    // An object with nothing left to tell gives up its map entry.
    if (it->second.empty()) said_.erase(it);
}

void SetUpFaults::ForgetObject(uint64_t serial) {
    if (said_.empty()) return;
    auto it = said_.find(serial);
    if (it == said_.end()) return;
    // The length must be read before the erase, which destroys the list.
    count_ -= it->second.size();
    said_.erase(it);
}

} // namespace platform
