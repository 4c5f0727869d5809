#pragma once
// SetUpFaults: the world's record of the set-up faults already told.
//
// A designer's mistake (a field left empty, a value out of range) is logged once
// and the game goes on. Code that meets the mistake every frame reports it every
// frame; this record keeps the log to one line per object, component type and
// field. It belongs to the world (`World::Faults()`): a new world starts with
// nothing said, and objects of different worlds never share a line.
//
//   GetWorld().Faults().Report(*this, "target", "is not set; nothing is followed");
//   // -> "Follower on 'Level/Enemy': field 'target' is not set; nothing is followed"
//
// A component that can find several different things wrong with one field gives
// each a kind ("empty", "lost"...), told once each. A message of another shape
// uses First() and writes its own line; Forget() lets a fault that was put right
// and came back be told again.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "platform/core/name_table.h"

namespace platform {

class Component;

class SetUpFaults {
public:
    /// Logs "<Type> on '<path>': field '<field>' <problem>" (a warning) the first time
    /// `owner` reports `field` (of this `kind`); later reports say nothing.
    /// True when the line was written now. Never allocates once told.
    bool Report(const Component& owner, std::string_view field, std::string_view problem,
                std::string_view kind = {});
    /// True the first time `owner` asks for `key` (of this `kind`): the caller logs its own line.
    bool First(const Component& owner, std::string_view key, std::string_view kind = {});
    /// True the first time this world asks for `key`: a fault of the run itself, with no
    /// component to name ("this run has no store"); the caller logs its own line.
    bool First(std::string_view key);
    /// True when `owner` has already told `key` (of this `kind`).
    bool Said(const Component& owner, std::string_view key, std::string_view kind = {}) const;
    /// The next report of `key` (of this `kind`) by `owner` is logged again: the fault was put right.
    void Forget(const Component& owner, std::string_view key, std::string_view kind = {});
    /// Faults told so far in this world.
    size_t Count() const { return said_.size(); }

private:
    struct Key {
        uint64_t object;
        NameId type;
        NameId field;
        NameId kind;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        size_t operator()(const Key& k) const {
            uint64_t h = k.object * 0x9E3779B97F4A7C15ull;
            h ^= (uint64_t(k.type) << 32 | k.field) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
            h ^= uint64_t(k.kind) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
            return size_t(h);
        }
    };
    /// The key if both names were ever interned (else nothing of it can have been told).
    static bool Find(const Component& owner, std::string_view key, std::string_view kind, Key& out);
    std::unordered_set<Key, Hash> said_;
};

} // namespace platform
