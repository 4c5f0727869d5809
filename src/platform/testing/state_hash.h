#pragma once
// One number for the state of a running world, so two runs fed the same input can be
// compared frame by frame (recordings and their replays, a run done twice).
//
// Folded in: every object in play (name, active flag, tag, position, rotation, scale, in
// creation order), every component's enabled flag and designer fields (health, counters,
// timers, references as the referenced object's creation serial), the game-wide values
// sorted by name, the game clock's frame count and time, the random source's state and the
// store's write digest. Floats are folded by their bits, so the hash is as strict as the
// game's arithmetic. Nothing is read from hashed containers: every order is the world's.
#include <cstdint>
#include <string>

namespace platform {

class Store;
class World;

/// The hash of `world` now; `store` (may be null) adds the run's store writes.
uint64_t HashWorldState(const World& world, const Store* store);

/// What HashWorldState folds, as text: one value a line under its object, component and
/// field, floats in exact hexadecimal form. Two runs that part can be compared with it.
std::string DescribeWorldState(const World& world, const Store* store);

} // namespace platform
