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
// and came back be told again. What an object told goes with it when the world frees
// it (ForgetObject), so the record holds only live objects' faults however many
// scenes are played.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    /// Forgets every fault the object with this serial told (the world calls it when it
    /// frees the object: serials are never reused, so nothing could be told again).
    void ForgetObject(uint64_t serial);
    /// Faults told so far in this world by objects it still holds, and by the run itself.
    size_t Count() const { return count_; }

private:
    struct Told {
        NameId type;
        NameId field;
        NameId kind;
        bool operator==(const Told&) const = default;
    };
    struct Key {
        uint64_t object; // serial; 0 for the run's own faults
        Told told;
    };
    /// The key if both names were ever interned (else nothing of it can have been told).
    static bool Find(const Component& owner, std::string_view key, std::string_view kind, Key& out);
    bool Contains(const Key& k) const;
    bool Insert(const Key& k); // false when it was already there
    // By object serial: an object tells a handful of faults at most.
    std::unordered_map<uint64_t, std::vector<Told>> said_;
    size_t count_ = 0;
};

} // namespace platform
