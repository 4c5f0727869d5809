// Changing shape between the plain boy, the wolf boy and the wolf through the
// level's dialogs: where the new character stands, who the stick, the camera,
// the spawners and the dialogs follow, the tints and portraits, and the shape
// buttons' own counter that the direct changes leave alone.
#include <gtest/gtest.h>

#include <string>

#include "level/GameDialogs.h"
#include "platform/reflect/type_registry.h"
#include "platform/ui/image.h"
#include "player/CameraOrbit.h"
#include "player/MovementStick.h"
#include "player_fixture.h"

using namespace platform;
using namespace game;
using namespace player_test;

namespace {

// Each character is a root with three children, the third its camera target.
std::string Character(const char* name, const char* pos, bool active) {
    // The position is pasted in without quotes, so it must be the text of a JSON array such as
    // "[1, 0, 2]". The order of the children matters, because the camera's target is taken as
    // child number 2, counted from zero.
    return std::string(R"({"name": ")") + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "position": )" + pos + R"(, "rotation": [0, 0, 0], "children": [{"name": "A"}, {"name": "B"}, {"name": "Target"}]})";
}

// The level starts as the boy: his object and controls are active, the other two shapes are hidden
// and the plain button is already grey. The spawners have no player set, so a test can tell
// whether a change has reached them.
const std::string kLevel = R"(
  {"name": "Main Camera", "tag": "MainCamera", "components": [
     {"type": "GameDialogs", "fields": {"simpleBoy": "Boy", "wolfBoy": "WolfBoy", "wolf": "Wolf",
        "simpleBoyControlls": "BoyControls", "wolfBoyControlls": "WolfBoyControls", "wolfControlls": "WolfControls",
        "face": "Canvas/Face", "btn_Simple": "Canvas/BtnSimple", "btn_Wolf": "Canvas/BtnWolf",
        "simpleImage": "portraits/boy", "wBoyImage": "portraits/wolfboy", "wolfImage": "portraits/wolf",
        "gameManager": "GameManager", "fighter": "Boy"}},
     {"type": "MovementStick", "fields": {"person": "Boy"}},
     {"type": "CameraOrbit", "fields": {"target": "Boy/Target"}}]},
  {"name": "Relay", "tag": "MainCamera2", "components": [{"type": "GameDialogs", "enabled": false, "fields": {"fighter": "Boy"}}]},
  {"name": "GameManager", "components": [
     {"type": "EnemySpawner", "enabled": false}, {"type": "PoliceSpawner", "enabled": false},
     {"type": "AnimalSpawner", "enabled": false}, {"type": "AnimalSpawner2", "enabled": false}]},
  {"name": "BoyControls"}, {"name": "WolfBoyControls", "active": false}, {"name": "WolfControls", "active": false},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
     {"name": "Face", "components": [{"type": "RectTransform"}, {"type": "Image", "fields": {"sprite": "portraits/boy"}}]},
     {"name": "BtnSimple", "components": [{"type": "RectTransform"}, {"type": "Image", "fields": {"color": [0.5, 0.5, 0.5, 1]}}]},
     {"name": "BtnWolf", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
  )" + Character("Boy", "[1, 0, 2]", true) + "," + Character("WolfBoy", "[0, 0, 0]", false) + "," +
                           Character("Wolf", "[0, 0, 0]", false);

// The same colour the plain button starts with. The direct changes give it to the button of the
// current shape, and the wolf boy greys neither.
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};

class Transformation : public PlayerLevel {
protected:
    // The base set-up has to run first, because Enter uses the world it prepares.
    void SetUp() override {
        PlayerLevel::SetUp();
        Enter(kLevel);
    }
    GameDialogs& Dialogs() { return Comp<GameDialogs>("Main Camera"); }
    // The spawners are reached by type and field name through the registry. A null result means
    // that no player has been assigned yet.
    GameObject* SpawnerPlayer(const char* type) {
        const ComponentType* t = FindComponentType(type);
        Component* c = Obj("GameManager")->GetComponent(*t);
        return FindField(*t, "Player")->Ref<ObjectRef>(*c).Get();
    }
    // Reads the object's own switch without regard to its parents, and the path must exist because
    // the result is not checked for null.
    bool Active(const char* path) { return Obj(path)->ActiveSelf(); }
    // Which of the three is active, as "B", "WB", "W" joined ("" for none).
    std::string Shapes() {
        // The order is fixed, boy, wolf boy, wolf, so two shapes active at once give one
        // predictable text such as "WB+W".
        std::string s;
        for (const char* n : {"Boy", "WolfBoy", "Wolf"})
            if (Active(n)) s += std::string(s.empty() ? "" : "+") + (n[0] == 'B' ? "B" : std::string(n) == "WolfBoy" ? "WB" : "W");
        return s;
    }
    // One digit for each control group, in the order boy, wolf boy, wolf: "010" means that just
    // the wolf boy's controls are shown.
    std::string Controls() {
        std::string s;
        for (const char* n : {"BoyControls", "WolfBoyControls", "WolfControls"}) s += Active(n) ? '1' : '0';
        return s;
    }
    Color Tint(const char* button) { return Obj(std::string("Canvas/") + button)->GetComponent<Image>()->color; }
    Vec3 At(const char* name) { return Obj(name)->GetTransform().Position(); }
    void Turn(const char* name, float yaw) { Obj(name)->GetTransform().SetEulerAngles({0, yaw, 0}); }
};

TEST_F(Transformation, ThePlainBoyButtonWhileTheBoyIsActiveChangesNothingNotEvenTheTints) {
    // White differs from the grey that a change to the boy would set, so a press that did run
    // would be seen.
    Comp<Image>("Canvas/BtnSimple").color = Color::White(); // a tint the press must not touch
    Dialogs().TransfarmSimple();
    EXPECT_EQ(Shapes(), "B");
    EXPECT_EQ(Tint("BtnSimple"), Color::White());
    EXPECT_EQ(Tint("BtnWolf"), Color::White());
    EXPECT_EQ(Controls(), "100");
    // Still null, as the level left it, which shows that the press returned before it reached the
    // spawners.
    EXPECT_EQ(SpawnerPlayer("EnemySpawner"), nullptr);
    EXPECT_EQ(Comp<MovementStick>("Main Camera").person.Get(), Obj("Boy"));
}

// The six rows form a chain, each starting from the shape the row before it ended with, so they
// cannot be reordered. Together they cover every change from one shape to another. The height
// drops by 5 in the two rows that leave the wolf and stays the same in the others.
TEST_F(Transformation, EachShapeTakesThePlaceAndFacingOfTheOldAndTheWholeLevelFollowsIt) {
    struct Step {
        void (GameDialogs::*change)();
        const char* shape;
        const char* object;
        const char* controls;
        Color simpleTint, wolfTint;
        Sprite GameDialogs::*portrait;
        float dy; // the new character's height against the old one's
    } steps[] = {
        {&GameDialogs::TransfarmWolf, "W", "Wolf", "001", Color::White(), kGrey, &GameDialogs::wolfImage, 0.0f},
        {&GameDialogs::TransfarmWBoy, "WB", "WolfBoy", "010", Color::White(), Color::White(), &GameDialogs::wBoyImage, -5.0f},
        {&GameDialogs::TransfarmSimple, "B", "Boy", "100", kGrey, Color::White(), &GameDialogs::simpleImage, 0.0f},
        {&GameDialogs::TransfarmWBoy, "WB", "WolfBoy", "010", Color::White(), Color::White(), &GameDialogs::wBoyImage, 0.0f},
        {&GameDialogs::TransfarmWolf, "W", "Wolf", "001", Color::White(), kGrey, &GameDialogs::wolfImage, 0.0f},
        {&GameDialogs::TransfarmSimple, "B", "Boy", "100", kGrey, Color::White(), &GameDialogs::simpleImage, -5.0f},
    };
    // The angle grows by 40 with each step, from 30 to 230, so a facing left over from an earlier
    // step cannot pass for the new one.
    float yaw = 30.0f;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.object);
        GameObject* old = Dialogs().fighter.Get();
        ASSERT_TRUE(old);
        // The old character walks somewhere and turns before the change.
        old->GetTransform().SetPosition(old->GetTransform().Position() + Vec3{2, 0, 1});
        Turn(old->Name().c_str(), yaw);
        // Read after the walk and before the change, because this is the place the new character
        // has to take over.
        const Vec3 from = old->GetTransform().Position();
        (Dialogs().*s.change)();

        GameObject* now = Obj(s.object);
        EXPECT_EQ(Shapes(), s.shape);
        EXPECT_EQ(Controls(), s.controls);
        EXPECT_NEAR(Distance(At(s.object), from + Vec3{0, s.dy, 0}), 0.0f, 1e-4f);
        EXPECT_NEAR(now->GetTransform().EulerAngles().y, yaw, 1e-3f);
        EXPECT_EQ(Dialogs().fighter.Get(), now);
        EXPECT_EQ(Comp<GameDialogs>("Relay").fighter.Get(), now) << "the dialogs that hide the player hide this one";
        EXPECT_EQ(Comp<MovementStick>("Main Camera").person.Get(), now);
        EXPECT_EQ(Comp<CameraOrbit>("Main Camera").target.Get(), now->GetTransform().GetChild(2) ? &now->GetTransform().GetChild(2)->Owner() : nullptr);
        // AnimalSpawner2 is left out here, since not every change retargets it; the next test
        // covers it.
        for (const char* type : {"EnemySpawner", "PoliceSpawner", "AnimalSpawner"}) EXPECT_EQ(SpawnerPlayer(type), now) << type;
        EXPECT_EQ(Tint("BtnSimple"), s.simpleTint);
        EXPECT_EQ(Tint("BtnWolf"), s.wolfTint);
        EXPECT_TRUE(Comp<Image>("Canvas/Face").sprite == Dialogs().*s.portrait);
        EXPECT_EQ(Dialogs().transfarmCount, 1) << "the direct changes leave the buttons' counter";
        yaw += 40.0f;
    }
}

// The second spawner stays empty through the wolf and the boy and is filled by the wolf boy. It
// then keeps that target when the boy returns, while the first spawner moves on.
TEST_F(Transformation, OnlyTheWolfBoyRetargetsTheSecondAnimalSpawner) {
    Dialogs().TransfarmWolf();
    EXPECT_EQ(SpawnerPlayer("AnimalSpawner"), Obj("Wolf"));
    EXPECT_EQ(SpawnerPlayer("AnimalSpawner2"), nullptr);
    Dialogs().TransfarmSimple();
    EXPECT_EQ(SpawnerPlayer("AnimalSpawner2"), nullptr);
    Dialogs().TransfarmWBoy();
    EXPECT_EQ(SpawnerPlayer("AnimalSpawner2"), Obj("WolfBoy"));
    Dialogs().TransfarmSimple();
    EXPECT_EQ(SpawnerPlayer("AnimalSpawner"), Obj("Boy"));
    EXPECT_EQ(SpawnerPlayer("AnimalSpawner2"), Obj("WolfBoy")) << "the boy leaves it aimed at the wolf boy";
    // The buttons' cycle never touches a spawner or a tint.
    const Color simple = Tint("BtnSimple"), wolf = Tint("BtnWolf");
    // Three presses lead the counter from 1 to 2, 3 and back to 1, one full round that ends at the
    // boy.
    for (int i = 0; i < 3; ++i) Dialogs().Transfarm(true);
    EXPECT_EQ(SpawnerPlayer("EnemySpawner"), Obj("Boy"));
    EXPECT_EQ(Tint("BtnSimple"), simple);
    EXPECT_EQ(Tint("BtnWolf"), wolf);
}

// Each row gives the state after its press, and the rows continue from one another. The wolf
// button runs 1, 2, 3, 1; the other goes from 1 to 2 and back. The last rows mix the two, which
// shows that both work on the same counter.
TEST_F(Transformation, TheWolfButtonCyclesThreeShapesAndTheOtherTogglesTwo) {
    struct Press {
        bool isWolf;
        int count;
        const char* shape;
        const char* controls;
        const char* fighter;
    } presses[] = {
        {true, 2, "WB", "010", "WolfBoy"}, {true, 3, "W", "001", "Wolf"},    {true, 1, "B", "100", "Boy"},
        {false, 2, "WB", "010", "WolfBoy"}, {false, 1, "B", "100", "Boy"}, {true, 2, "WB", "010", "WolfBoy"},
        {false, 1, "B", "100", "Boy"},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(std::string(p.isWolf ? "wolf " : "other ") + p.fighter);
        const Vec3 from = Dialogs().fighter.Get()->GetTransform().Position();
        // Has to be noted before the press, since the fighter changes with it. Leaving the wolf
        // lowers the new character by 5: the third press puts the boy at height -5, and later
        // presses keep that height.
        const bool fromWolf = Dialogs().fighter.Get() == Obj("Wolf");
        Dialogs().Transfarm(p.isWolf);
        EXPECT_EQ(Dialogs().transfarmCount, p.count);
        EXPECT_EQ(Shapes(), p.shape);
        EXPECT_EQ(Controls(), p.controls);
        EXPECT_EQ(Dialogs().fighter.Get(), Obj(p.fighter));
        EXPECT_EQ(Comp<MovementStick>("Main Camera").person.Get(), Obj(p.fighter));
        EXPECT_NEAR(Distance(At(p.fighter), from - Vec3{0, fromWolf ? 5.0f : 0.0f, 0}), 0.0f, 1e-4f);
    }
    // The last press left the boy active, so he must still be the one shown after both buttons
    // have been tried.
    Dialogs().transfarmCount = 7; // outside the cycle: nothing
    Dialogs().Transfarm(true);
    Dialogs().Transfarm(false);
    EXPECT_EQ(Shapes(), "B");
    EXPECT_EQ(Dialogs().transfarmCount, 7);
}

TEST_F(Transformation, AfterTheDirectWolfTheOtherButtonStillActsOnCountOne) {
    // The direct change shows the wolf but leaves the counter at 1, so from here on the counter
    // and the visible shape disagree.
    Dialogs().TransfarmWolf();
    const Vec3 boyAt = At("Boy");
    // The wolf is moved away so that its place and the hidden boy's differ. The wolf boy's
    // position then tells which of the two was used.
    Obj("Wolf")->GetTransform().SetPosition({9, 0, 9});
    // The branch is chosen by the counter and not by the visible shape, so this press acts as a
    // change from the boy and never hides the wolf.
    Dialogs().Transfarm(false);
    EXPECT_EQ(Dialogs().transfarmCount, 2);
    // The (inactive) boy's place goes to the wolf boy; the wolf stays, and keeps its controls.
    EXPECT_EQ(Shapes(), "WB+W");
    EXPECT_NEAR(Distance(At("WolfBoy"), boyAt), 0.0f, 1e-4f);
    EXPECT_EQ(Controls(), "011");
    EXPECT_EQ(Dialogs().fighter.Get(), Obj("WolfBoy"));
}

TEST_F(Transformation, TheLevelStartsTheCycleAtTheBoy) {
    // The level text does not set the counter, so 1 is the component's own starting value.
    EXPECT_EQ(Dialogs().transfarmCount, 1);
    EXPECT_EQ(log_.Count("GameDialogs"), 0u) << "a full set-up tells nothing";
}

} // namespace
