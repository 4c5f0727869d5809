// The player's health: when the bar moves, when the blood overlay flashes, how
// the level fails once, and how the character looks and dies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "level/GameDialogs.h"
#include "level/TimeController.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "player/PlayerDeath.h"
#include "player/PlayerHealthSystem.h"
#include "support/log_capture.h"

using namespace platform;
using namespace game;

namespace {

// The frame step, which also serves as the unit for tolerances: a limit such as 1.5 * kDt allows
// an event to fall one frame late, but not two.
constexpr float kDt = 1.0f / 60.0f;

// Members depend on those above them: the objects need world, and the statement needs failed as
// its parent. health is a pointer set in the constructor, because the component has to be added
// inside a batch together with its fields.
struct Level {
    testing_support::LogCapture log;
    World world;
    Engine engine{world, {.assetsRoot = VELMORA_TEST_ASSETS}};
    GameObject& bar = world.CreateObject("HealthBar");
    Image& fill = bar.AddComponent<Image>();
    GameObject& overlay = world.CreateObject("BloodScreen");
    GameObject& failed = world.CreateObject("FailedDialog");
    GameObject& statement = world.CreateObject("Statement", &failed.GetTransform());
    Text& statementText = statement.AddComponent<Text>();
    GameObject& shoot = world.CreateObject("ShootButton");
    GameObject& camera = world.CreateObject("DialogsRelay");
    GameObject& manager = world.CreateObject("GameManager");
    PlayerHealthSystem* health = nullptr;

    Level() {
        ResetStatics();
        overlay.SetActive(false);
        failed.SetActive(false);
        statementText.text = "unchanged";
        camera.SetTag("MainCamera2");
        GameDialogs& d = camera.AddComponent<GameDialogs>();
        // The relay serves here as a holder of references. Disabled, it runs no frame code that
        // could touch the dialogs or the bar.
        d.SetEnabled(false);
        d.failed = &failed;
        d.heathBar = &bar;
        d.btn_Shoot = &shoot;
        // Bar, overlay and tag are assigned within the batch, so the health system finds them when
        // it wakes. The frame after it wakes the system, and each test then starts with one that
        // is already running.
        world.BeginBatch();
        health = &manager.AddComponent<PlayerHealthSystem>();
        health->greenBar = &fill;
        health->bloodscreen = &overlay;
        health->attackTag = "Enemy";
        world.EndBatch();
        world.Frame(kDt);
    }
    // Frames while an attacker keeps the hit flag up; true for each frame the overlay came on.
    std::vector<bool> UnderAttack(float seconds) {
        std::vector<bool> flashes;
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n; ++i) {
            const bool was = overlay.ActiveSelf();
            // Raised again before every frame, as a steady attacker would do, so a flag cleared
            // during a frame does not end the attack.
            PlayerHealthSystem::mycounter = true;
            world.Frame(kDt);
            // Only the change from off to on counts, so an overlay that stays up for a second
            // gives one true and not sixty.
            flashes.push_back(!was && overlay.ActiveSelf());
        }
        return flashes;
    }
};

int Count(const std::vector<bool>& v) {
    int n = 0;
    for (bool b : v) n += b;
    return n;
}

TEST(PlayerHealth, AtFullLifeTheBarStaysAndNothingFlashes) {
    Level l;
    l.fill.fillAmount = 0.25f; // whatever the bar shows, full health does not touch it again
    EXPECT_EQ(Count(l.UnderAttack(3)), 0);
    EXPECT_FLOAT_EQ(l.fill.fillAmount, 0.25f);
    // Below full health the bar copies Life directly, which replaces the marker value of 0.25 in
    // the next frame.
    l.health->Life = 0.9f;
    l.world.Frame(kDt);
    EXPECT_FLOAT_EQ(l.fill.fillAmount, 0.9f);
}

TEST(PlayerHealth, HitsFlashTheOverlayForOneSecondAtMostOnceInTwo) {
    Level l;
    l.health->Life = 0.8f;
    const std::vector<bool> flashes = l.UnderAttack(5);
    std::vector<int> at;
    for (size_t i = 0; i < flashes.size(); ++i)
        if (flashes[i]) at.push_back(int(i));
    ASSERT_EQ(at.size(), 3u); // at 0, 2 and 4 seconds
    // The list index is a frame number, so a difference times kDt gives seconds. The overlay is up
    // for one second and must then stay down for another before the next flash.
    EXPECT_NEAR((at[1] - at[0]) * kDt, 2.0f, 2.5f * kDt);
    EXPECT_NEAR((at[2] - at[1]) * kDt, 2.0f, 2.5f * kDt);
    // Once the goal is reached, hits flash nothing.
    l.world.Frame(kDt * 150);
    // The single long frame before this lasted 150 * kDt, or 2.5 s, more than the wait between
    // flashes. That leaves the reached goal as the reason why nothing flashes.
    TimeController::islevelover = true;
    EXPECT_EQ(Count(l.UnderAttack(3)), 0);
}

TEST(PlayerHealth, DeathPinsLifeAtZeroAndFailsTheLevelOnceAfterATenthOfASecond) {
    Level l;
    l.health->Life = -0.3f;
    l.world.Frame(kDt);
    EXPECT_EQ(l.health->Life, 0.0f);
    EXPECT_FALSE(l.bar.ActiveSelf());
    EXPECT_FALSE(l.shoot.ActiveSelf());
    // The bar and the shoot button go in the frame of death, but the dialog must not be open yet:
    // it follows a tenth of a second later.
    EXPECT_FALSE(l.failed.ActiveSelf());
    const double died = l.world.GetClock().Time();
    while (!l.failed.ActiveSelf() && l.world.GetClock().Time() - died < 1) l.world.Frame(kDt);
    EXPECT_NEAR(l.world.GetClock().Time() - died, 0.1, 1.5 * kDt);
    EXPECT_EQ(l.statementText.text, "");
    EXPECT_EQ(l.world.GetClock().TimeScale(), 0);
    // A marker text: if the level failed a second time, the failure would write its own statement
    // over it.
    l.statementText.text = "only once";
    for (int i = 0; i < 30; ++i) l.world.Frame(kDt);
    EXPECT_EQ(l.statementText.text, "only once");
}

TEST(PlayerHealth, TheTargetSearchKeepsATargetAtExactly52) {
    struct Case {
        float first;
        bool replaced;
    } cases[] = {{52, false}, {52.01f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        Level l;
        GameObject& far = l.world.CreateObject("Far");
        far.SetTag("Enemy");
        far.GetTransform().SetPosition({c.first, 0, 0});
        GameObject& near = l.world.CreateObject("Near");
        near.SetTag("Enemy");
        near.GetTransform().SetPosition({0, 0, 1});
        // The search starts from no target and is called once, directly. It still ends on the
        // object created first when that one is at exactly 52, although another stands at 1; at
        // 52.01 the nearer one wins.
        l.health->currentTarget = nullptr;
        l.health->findCurrentTarget();
        EXPECT_EQ(l.health->currentTarget.Get(), c.replaced ? &near : &far);
        EXPECT_EQ(l.health->Targets.size(), 2u);
    }
}

TEST(PlayerDeath, LowHealthRecoloursTheFlaggedBodyAndAnEmptyBloodMeterKillsWithoutFailing) {
    Level l;
    GameObject& boy = l.world.CreateObject("Boy");
    // The flags pick a body by child index, simpleBoy child 0 and wolf child 5, so six parts are
    // needed. Only the first gets a mesh, which leaves the wolf's lookup without one.
    for (int i = 0; i < 6; ++i) {
        GameObject& part = l.world.CreateObject("Part" + std::to_string(i), &boy.GetTransform());
        if (i == 0) part.AddComponent<SkinnedMeshRenderer>();
    }
    GameObject& effect = l.world.CreateTemplate("Ashes");
    GameObject& blood = l.world.CreateTemplate("Blood");
    l.world.BeginBatch();
    PlayerDeath& d = boy.AddComponent<PlayerDeath>();
    d.simpleBoy = true;
    d.wolf = true; // child 5 has no body mesh: one line, and the rest goes on
    d.dieEffect = &effect;
    d.blood = &blood;
    d.newMaterials = {MaterialAsset{}};
    l.world.EndBatch();
    l.world.Frame(kDt);
    EXPECT_EQ(boy.GetTransform().GetChild(0)->Owner().GetComponent<SkinnedMeshRenderer>()->materials.size(), 0u);
    l.health->Life = 0.6f;
    l.world.Frame(kDt);
    EXPECT_EQ(boy.GetTransform().GetChild(0)->Owner().GetComponent<SkinnedMeshRenderer>()->materials.size(), 1u);
    // The missing mesh is reported once, not again in each frame that passes.
    EXPECT_EQ(l.log.Count("wolf"), 1u);

    // The blood meter is separate from Life, which is still 0.6 here, so this death comes from the
    // meter alone.
    PlayerHealthSystem::bloodLife = 0;
    ObjectRef ref(&boy);
    l.world.Frame(kDt);
    EXPECT_FALSE(ref.Get());
    // Both effects hang under the manager and not under the boy, so they outlive him.
    EXPECT_TRUE(l.manager.GetTransform().Find("Ashes(Clone)"));
    Transform* b = l.manager.GetTransform().Find("Blood(Clone)");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Position(), (Vec3{0, 3, 0}));
    // Half a second, five times the delay after which a death by lost health opens the dialog.
    for (int i = 0; i < 30; ++i) l.world.Frame(kDt);
    EXPECT_FALSE(l.failed.ActiveSelf()); // the level does not fail on the blood meter
    EXPECT_EQ(l.world.GetClock().TimeScale(), 1);
}

TEST(GameWideValues, EveryOwnedValueIsRegisteredUnderItsExactName) {
    // Game-wide values whose owners this tree has; each is readable and reset per scenario.
    const char* names[] = {
        "PlayerHealthSystem.bloodLife", "PlayerHealthSystem.counterx", "PlayerHealthSystem.mycounter",
        "Shooter.isPlayerHitted",       "FireController.behiendTheHouse",
        "TimeController.isGamePaused",  "TimeController.islevelover",   "TimeController.isTimeOver",
        "TimeController.enemyCounter",  "TimeController.policeCounter", "TimeController.animalCounter",
        "PlayerPref.CurrentWeaponName", "PlayerPref.KillEnemy",         "PlayerPref.MissionNo",
    };
    // Lookup goes by the exact text, so a value that is renamed or no longer registered fails here
    // under its old name.
    for (const char* n : names) EXPECT_TRUE(FindStatic(n)) << n;
    PlayerHealthSystem::bloodLife = 0.2f;
    ResetStatics();
    EXPECT_FLOAT_EQ(PlayerHealthSystem::bloodLife, 1);
    EXPECT_TRUE(PlayerHealthSystem::counterx);
    EXPECT_FALSE(PlayerHealthSystem::mycounter);
}

} // namespace
