#pragma once
// Every key the game's components read or write in the persistent store, in
// one place: its exact text, its type and its value when absent. No other file
// spells a key. Numbered keys are a prefix followed directly by the number in
// decimal, without leading zeros or a separator (NumberedKey).
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class Store;
}

namespace game {

struct IntKey {
    std::string_view text;
    int32_t absent = 0;
};

struct FloatKey {
    std::string_view text;
    float absent = 0.0f;
};

/// A family of keys: prefix + number ("TaskCompleted" + 7 -> "TaskCompleted7").
struct IntKeyFamily {
    std::string_view prefix;
};
struct FloatKeyFamily {
    std::string_view prefix;
};

namespace keys {

// Progress and cash.
inline constexpr IntKey myCash{"myCash"};          // +100 per success; never lowered
inline constexpr IntKey LevelOpen{"LevelOpen"};    // unlocked levels; level n is scene n + 2
inline constexpr IntKey choice{"choice"};          // 1 once the vehicle screen ran
inline constexpr IntKey GameType{"Game Type"};     // group of non-player characters; always 0
inline constexpr IntKeyFamily LevelOpenBoos_lvl{"LevelOpenBoos_lvl"}; // 1..5, always 0
inline constexpr IntKeyFamily LevelOpenSuv_lvl{"LevelOpenSuv_lvl"};   // 1..5, always 0
inline constexpr IntKeyFamily LevelOpenZoom_lvl{"LevelOpenZoom_lvl"}; // 1..5, always 0

// Quests (i = quest index 0..99, k = mission number from 1).
inline constexpr IntKeyFamily TaskCompleted{"TaskCompleted"};           // + i: claimed when non-zero
inline constexpr IntKeyFamily TempPercentage{"Temp_percentage ="};      // + i: stored progress, percent
inline constexpr IntKey TotalKills{"Total Enemies Kills In All Missions"};
inline constexpr IntKey TotalHeadShot{"Total HeadShot"};
inline constexpr FloatKey TotalTimePlayed{"Total Time Played"};         // seconds
inline constexpr IntKeyFamily KillsByWeapon{"Total Enemies Kills By Weapon "}; // + weapon name
inline constexpr IntKey TotalDistanceShot{"Total Distance Shot"};       // always 0
inline constexpr IntKeyFamily KillsInMission{"Total Enemies Kill In Mission"}; // + k, no space
inline constexpr IntKeyFamily EnemiesInMission{"Total Enemy In Mission "};     // + k, one space
inline constexpr IntKey TotalMedal{"TotalMedal"};                       // medals earned by claims

} // namespace keys

/// The key of family `f` for number `n`.
std::string NumberedKey(std::string_view prefix, int n);
inline std::string KeyOf(IntKeyFamily f, int n) { return NumberedKey(f.prefix, n); }
inline std::string KeyOf(FloatKeyFamily f, int n) { return NumberedKey(f.prefix, n); }
/// The key of a family whose suffix is a name ("Total Enemies Kills By Weapon " + "M4").
std::string NamedKey(IntKeyFamily f, std::string_view name);

// Reads and writes through the store; an absent key gives the key's absent value.
int32_t Read(const platform::Store& store, IntKey key);
float Read(const platform::Store& store, FloatKey key);
int32_t ReadInt(const platform::Store& store, std::string_view key);
/// False when the store could not commit the write (the store has logged why).
bool Write(platform::Store& store, IntKey key, int32_t value);
bool Write(platform::Store& store, FloatKey key, float value);
bool WriteInt(platform::Store& store, std::string_view key, int32_t value);

} // namespace game
