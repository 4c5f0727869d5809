/*
 * Pins down the exact text of stored keys, the zero that absent keys read as, the starting values
 * of PlayerPref and the way floats are written as text. Keys are built from a catalogue prefix and
 * then used with an in-memory store, while PlayerPref is reached both as plain C++ members and by
 * name through the registry. Players' saved data depends on the key spellings, so a changed
 * expectation here means old saves no longer match.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/reflect/type_registry.h"
#include "platform/store/store.h"
#include "state/GameServices.h"
#include "state/PlayerPref.h"
#include "state/StoredKeys.h"

using namespace game;

TEST(StoredKeys, NumberedKeysAreThePrefixFollowedByTheDecimalNumber) {
    // A prefix carries its own punctuation and nothing is inserted before the number. That is why
    // "Temp_percentage =0" has no space after the sign, while "Total Enemy In Mission 3" has one
    // before its 3.
    struct Case {
        std::string got, want;
    } cases[] = {
        {KeyOf(keys::TaskCompleted, 0), "TaskCompleted0"},
        {KeyOf(keys::TaskCompleted, 7), "TaskCompleted7"},
        {KeyOf(keys::TempPercentage, 0), "Temp_percentage =0"},
        {KeyOf(keys::KillsInMission, 3), "Total Enemies Kill In Mission3"},
        {KeyOf(keys::EnemiesInMission, 3), "Total Enemy In Mission 3"},
        {KeyOf(keys::LevelOpenBoos_lvl, 5), "LevelOpenBoos_lvl5"},
        {NamedKey(keys::KillsByWeapon, "M4"), "Total Enemies Kills By Weapon M4"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(StoredKeys, AbsentKeysReadZero) {
    platform::Store mem = platform::Store::OpenInMemory();
    platform::Store* store = &mem;
    EXPECT_EQ(Read(*store, keys::myCash), 0);
    EXPECT_EQ(Read(*store, keys::TotalTimePlayed), 0.0f);
    ASSERT_TRUE(Write(*store, keys::myCash, 100));
    EXPECT_EQ(Read(*store, keys::myCash), 100);
    // Reads with the raw key text, bypassing the catalogue, to prove what was really written.
    EXPECT_EQ(store->GetInt("myCash"), 100) << "the catalogue spells the key exactly";
}

TEST(PlayerPref, InitialValuesAreGameWideValues) {
    struct Case {
        const char* name;
        platform::Value initial;
    } cases[] = {
        {"PlayerPref.TotalEnemy", int32_t(10)},   {"PlayerPref.MissionNo", int32_t(1)},
        {"PlayerPref.IsSoundOn", true},           {"PlayerPref.IsComeFromMenu", true},
        {"PlayerPref.Range_AutoFire", int32_t(500)}, {"PlayerPref.secondarygun", int32_t(2)},
        {"PlayerPref.CurrentWeaponName", std::string("Sniper")},
        {"PlayerPref.MissionTask", std::string("Eleminate all Enemies in the first mission")},
    };
    for (const Case& c : cases) {
        platform::StaticInfo* s = platform::FindStatic(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(platform::ValueToString(platform::GetStaticValue(*s)), platform::ValueToString(c.initial))
            << c.name;
    }
    // Assigned as a plain member but reset through the registry, so both must refer to the same
    // storage.
    PlayerPref::MissionNo = 4;
    platform::ResetStatics();
    EXPECT_EQ(PlayerPref::MissionNo, 1);
}

TEST(FloatText, IsTheShortestPlainDecimalThatReadsBackTheSame) {
    // No exponent may appear, however large or small the number. 1e7 is written out as 10000000,
    // and the smallest normal float gets 37 zeros after the point before its digits 11754944.
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {150, "150"},     {100, "100"},   {1000, "1000"},    {950, "950"},  {0, "0"},
        {149.5f, "149.5"}, {0.1f, "0.1"}, {2.5f, "2.5"},     {-3, "-3"},    {1e7f, "10000000"},
        {0.001f, "0.001"}, {16777216, "16777216"}, {1.17549435e-38f, "0.000000000000000000000000000000000000011754944"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::FloatText(c.value), c.text);
        // The equality is exact: too few digits would read back as a neighbouring float.
        EXPECT_EQ(std::strtof(game::FloatText(c.value).c_str(), nullptr), c.value) << c.text;
    }
}
