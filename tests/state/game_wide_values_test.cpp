// Every game-wide value the game keeps, with its owner, type and initial value.
// A value whose owner class is built must be registered under exactly this name
// (so scenarios and the debug overlay read it and each scenario resets it);
// owners still to come are skipped, so the list holds as the game grows.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/reflect/type_registry.h"
#include "platform/reflect/value.h"

using namespace platform;

namespace {

// One expected value. The name is the owner and the member joined by a dot, and the type held in
// initial is part of what is expected.
struct GameWideValue {
    const char* name;
    Value initial;
};

// The C++ type of each literal picks the type of the Value: int32_t(1), 1.0f and true are three
// different kinds, and ObjectRef() is an empty reference. Names are looked up exactly as spelled,
// so correcting a spelling such as TotalDoller only here would make the lookup fail. The same goes
// for the mission text, which is compared as a whole.
const GameWideValue kValues[] = {
    {"PlayerPref.TotalEnemy", int32_t(10)},
    {"PlayerPref.MissionNo", int32_t(1)},
    {"PlayerPref.TotalQuest", int32_t(0)},
    {"PlayerPref.IsSoundOn", true},
    {"PlayerPref.IsComeFromMenu", true},
    {"PlayerPref.Menu_Loading", ObjectRef()},
    {"PlayerPref.MissionTask", std::string("Eleminate all Enemies in the first mission")},
    {"PlayerPref.Fov", int32_t(1)},
    {"PlayerPref.Health", int32_t(0)},
    {"PlayerPref.Range_AutoFire", int32_t(500)},
    {"PlayerPref.KillEnemy", int32_t(0)},
    {"PlayerPref.BulletLeft", int32_t(0)},
    {"PlayerPref.Ammo", int32_t(0)},
    {"PlayerPref.TotalDoller", int32_t(0)},
    {"PlayerPref.TotalMedal", int32_t(0)},
    {"PlayerPref.TotalGrenade", int32_t(0)},
    {"PlayerPref.TotalArmor", int32_t(0)},
    {"PlayerPref.primarygun", int32_t(0)},
    {"PlayerPref.secondarygun", int32_t(2)},
    {"PlayerPref.DefuseBombTime", int32_t(0)},
    {"PlayerPref.ExtraTask_achivement", int32_t(0)},
    {"PlayerPref.TotalExtraTask", int32_t(0)},
    {"PlayerPref.TotalTimePlayed", 0.0f},
    {"PlayerPref.Sensitivity", 0.0f},
    {"PlayerPref.is_apply_chang", true},
    {"PlayerPref.AutoFire", true},
    {"PlayerPref.IsGameOver", false},
    {"PlayerPref.IsGamePause", false},
    {"PlayerPref.IsZoom", false},
    {"PlayerPref.IsPickArmor", false},
    {"PlayerPref.IsStartArmor", false},
    {"PlayerPref.isMinesTextShow", false},
    {"PlayerPref.isExtraItemPick", false},
    {"PlayerPref.CurrentGun", ObjectRef()},
    {"PlayerPref.CurrentWeaponName", std::string("Sniper")},

    {"TimeController.isGamePaused", false},
    {"TimeController.islevelover", false},
    {"TimeController.isTimeOver", false},
    {"TimeController.enemyCounter", int32_t(0)},
    {"TimeController.policeCounter", int32_t(0)},
    {"TimeController.animalCounter", int32_t(0)},
    {"LevelStart.isSkipped", false},
    {"PLayerFireController.isRiflePicked", false},
    {"PlayerHealthSystem.bloodLife", 1.0f},
    {"PlayerHealthSystem.counterx", true},
    {"PlayerHealthSystem.mycounter", false},
    {"Shooter.isPlayerHitted", false},
    {"FireController.behiendTheHouse", false},
    {"CameraShake.Shakeduration", 0.0f},
    {"ScoreMeter.Pakistan", int32_t(0)},
    {"ScoreMeter.India", int32_t(0)},
    {"ScoreMeter.Srilanka", int32_t(0)},
    {"ScoreMeter.China", int32_t(0)},
    {"ScoreMeter.Rusia", int32_t(0)},
    {"ScoreMeter.UK", int32_t(0)},
    {"excavatorselectionscript.bus", int32_t(1)},
    {"excavatorselectionscript.sel", false},
    {"weaponselection.weaponselected", int32_t(1)},
    {"LevelSelectioncorona.l1", false},
    {"LevelSelectioncorona.l2", false},
    {"LevelSelectioncorona.l3", false},
    {"LevelSelectioncorona.l4", false},
    {"LevelSelectioncorona.l5", false},
    {"LevelSelectioncorona.l6", false},
    {"LevelSelectioncorona.l7", false},
    {"LevelSelectioncorona.l8", false},
    {"LevelSelectioncorona.l9", false},
    {"LevelSelectioncorona.l10", false},
    {"LevelSelectioncorona.l11", false},
    {"LevelSelectioncorona.l12", false},
    {"LevelSelectioncorona.l13", false},
    {"LevelSelectioncorona.l14", false},
    {"LevelSelectioncorona.l15", false},
    {"LevelSelectioncorona.l16", false},
    {"LevelSelection1.levelNum", int32_t(0)},
};

TEST(GameWideValues, EveryValueWhoseOwnerIsBuiltIsRegisteredUnderItsNameWithItsInitialValue) {
    // Counts the entries really compared, since skipping too many would otherwise let the test
    // pass without checking much.
    int checked = 0;
    for (const GameWideValue& v : kValues) {
        const std::string_view name(v.name);
        // "TimeController.enemyCounter" gives the owner "TimeController". Both views point into
        // the string literal, so nothing is copied and nothing can dangle.
        const std::string_view owner = name.substr(0, name.find('.'));
        // PlayerPref is a holder of values, not a component: its values are always there.
        if (owner != "PlayerPref" && !FindComponentType(owner)) continue;
        // Counted before the lookup: from here on the value has to be registered, and its absence
        // is a failure instead of a skip.
        ++checked;
        StaticInfo* s = FindStatic(name);
        // Fatal because s is dereferenced next. The first unregistered name therefore ends the
        // test and later entries go unchecked.
        ASSERT_NE(s, nullptr) << v.name << " is not registered, though " << owner << " is";
        // Values are compared through their text form, which also puts readable values in the
        // failure message.
        EXPECT_EQ(ValueToString(s->initial), ValueToString(v.initial)) << v.name;
        // The current value is checked as well as the registered initial one. A test that runs
        // earlier in the same process and changes a value must therefore reset it, or this line
        // fails.
        EXPECT_EQ(ValueToString(GetStaticValue(*s)), ValueToString(v.initial)) << v.name;
    }
    // The list holds 35 PlayerPref values, 6 of TimeController and 1 of LevelStart, so at least 42
    // must have been compared. Removing entries of these owners from the table means lowering this
    // number.
    EXPECT_GE(checked, 35 + 6 + 1) << "PlayerPref, the level timer and the briefing are built";
}

TEST(GameWideValues, EachIsBackAtItsInitialValueAfterAReset) {
    // A bool and an integer from two different owners stand in for the rest. Both owners are among
    // those the test above requires to be built.
    StaticInfo* skipped = FindStatic("LevelStart.isSkipped");
    ASSERT_NE(skipped, nullptr);
    // The write is asserted because a refused one would leave the value at its start, and the
    // reset would then seem to work without doing anything.
    ASSERT_TRUE(SetStaticValue(*skipped, Value(true)));
    StaticInfo* counter = FindStatic("TimeController.enemyCounter");
    ASSERT_NE(counter, nullptr);
    ASSERT_TRUE(SetStaticValue(*counter, Value(int32_t(7))));
    // One call covers all registered values. The pointers from FindStatic are used again
    // afterwards, so a reset must not replace the StaticInfo objects.
    ResetStatics();
    EXPECT_EQ(ValueToString(GetStaticValue(*skipped)), ValueToString(Value(false)));
    EXPECT_EQ(ValueToString(GetStaticValue(*counter)), ValueToString(Value(int32_t(0))));
}

} // namespace
