/*
 * Checks that components can be used by name: fields read and set, methods called, messages sent,
 * routines started and stopped, static values found and reset. Two small components register their
 * members with a type builder, and the tests reach those members through strings and compare the
 * outcome with the C++ object. A list on Door records which methods ran, in order. The last test
 * checks where object references point after a template is instantiated.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

// Its fields cover the kinds the first test looks up, and its methods differ in form: no argument,
// an int, a string, and a coroutine.
struct Door : Component {
    // designer fields
    bool locked = true;
    int32_t code = 42;
    float speed = 1.5f;
    std::string label = "door";
    Quat turn;
    ObjectRef handle;              // points inside the door's own tree
    ObjectRef world;               // points outside it
    std::vector<ObjectRef> hinges;
    ComponentRef<Door> twin;
    // game-wide value
    static inline int32_t opened = 0;

    // Not registered in Describe: the tests read it directly, as the record of what really ran.
    std::vector<std::string> calls;
    // Raises the static count too, so that value carries over between tests until it is set or
    // reset.
    void Open() { calls.push_back("Open"); ++opened; }
    void SetCode(int32_t c) { code = c; calls.push_back("SetCode"); }
    void Shout(std::string s) { calls.push_back("Shout " + s); }
    // Suspends for a second between its two entries, so a routine stopped in time leaves only
    // "creak start".
    Routine Creak() {
        calls.push_back("creak start");
        co_await WaitSeconds(1);
        calls.push_back("creak end");
    }

    // Ties each string to a member pointer. No kind is written out here, so the kinds the tests
    // expect follow from the members' C++ types.
    static void Describe(TypeBuilder<Door>& t) {
        t.Field("locked", &Door::locked)
            .Field("code", &Door::code)
            .Field("speed", &Door::speed)
            .Field("label", &Door::label)
            .Field("turn", &Door::turn)
            .Field("handle", &Door::handle)
            .Field("world", &Door::world)
            .Field("hinges", &Door::hinges)
            .Field("twin", &Door::twin)
            .Method("Open", &Door::Open)
            .Method("SetCode", &Door::SetCode)
            .Method("Shout", &Door::Shout)
            .Method("Creak", &Door::Creak)
            .Static("opened", &Door::opened);
    }
};

struct Latch : Component {
    int hits = 0;
    void Open() { ++hits; }
    static void Describe(TypeBuilder<Latch>& t) { t.Method("Open", &Latch::Open); }
};

} // namespace

VELMORA_REGISTER_COMPONENT(Door)
VELMORA_REGISTER_COMPONENT(Latch)

namespace {

class Reflect : public ::testing::Test {
protected:
    World world;
    testing_support::LogCapture log;
};

TEST_F(Reflect, TypesFieldsAndDefaultsByExactName) {
    const ComponentType* t = FindComponentType("Door");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(FindComponentType("door"), nullptr) << "names are exact";
    struct Case {
        const char* field;
        FieldKind kind;
        bool array;
    } cases[] = {{"locked", FieldKind::Bool, false}, {"code", FieldKind::Int, false},
                 {"speed", FieldKind::Float, false}, {"label", FieldKind::String, false},
                 {"turn", FieldKind::Rotation, false}, {"handle", FieldKind::Object, false},
                 {"hinges", FieldKind::Object, true}, {"twin", FieldKind::Component, false}};
    for (const Case& c : cases) {
        const FieldInfo* f = FindField(*t, c.field);
        ASSERT_NE(f, nullptr) << c.field;
        EXPECT_EQ(f->kind, c.kind) << c.field;
        // An array reports the kind of its elements: hinges is Object with isArray set.
        EXPECT_EQ(f->isArray, c.array) << c.field;
    }
    GameObject& o = world.CreateObject("d");
    Component* door = o.AddComponent(*t);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(std::get<int32_t>(GetFieldValue(*door, *FindField(*t, "code"))), 42);
    std::string err;
    EXPECT_TRUE(SetFieldValue(*door, *FindField(*t, "speed"), Value(int32_t(3)), &err)) << "ints widen to float";
    EXPECT_FALSE(SetFieldValue(*door, *FindField(*t, "code"), Value(2.5f), &err));
    EXPECT_NE(err.find("expected int"), std::string::npos) << err;
    // A rotation can be set from Euler angles in degrees, though the field itself is a Quat.
    EXPECT_TRUE(SetFieldValue(*door, *FindField(*t, "turn"), Value(Vec3{0, 90, 0}), &err));
    EXPECT_NEAR(static_cast<Door*>(door)->turn.EulerAngles().y, 90, 1e-3);
}

TEST_F(Reflect, MethodsByNameWithArguments) {
    Door& d = world.CreateObject("d").AddComponent<Door>();
    std::string err;
    EXPECT_TRUE(CallMethod(d, "Open"));
    EXPECT_TRUE(CallMethod(d, "SetCode", Value(int32_t(7))));
    EXPECT_TRUE(CallMethod(d, "Shout", Value(std::string("hi"))));
    EXPECT_FALSE(CallMethod(d, "SetCode", Value(std::string("x")), &err));
    EXPECT_NE(err.find("takes int"), std::string::npos) << err;
    EXPECT_FALSE(CallMethod(d, "Missing", {}, &err));
    // The refused SetCode left no entry and code stayed 7, so a wrong argument type stops the call
    // before the method runs.
    EXPECT_EQ(d.calls, (std::vector<std::string>{"Open", "SetCode", "Shout hi"}));
    EXPECT_EQ(d.code, 7);
}

TEST_F(Reflect, MessageGoesUpTheHierarchyToEveryAnsweringComponent) {
    GameObject& top = world.CreateObject("top");
    Door& door = top.AddComponent<Door>();
    GameObject& mid = world.CreateObject("mid", &top.GetTransform());
    Latch& latch = mid.AddComponent<Latch>();
    Latch& latch2 = mid.AddComponent<Latch>();
    GameObject& leaf = world.CreateObject("leaf", &mid.GetTransform());
    // Three answers: both latches on mid and the door on top. The leaf was given no component that
    // answers, which is also why SendMessage gives 0 below.
    EXPECT_EQ(SendMessageUpwards(leaf, "Open"), 3);
    EXPECT_EQ(door.calls.size(), 1u);
    EXPECT_EQ(latch.hits + latch2.hits, 2);
    EXPECT_EQ(SendMessageUpwards(leaf, "NobodyHasThis"), 0) << "an unanswered message does nothing";
    EXPECT_EQ(SendMessage(leaf, "Open"), 0) << "SendMessage stays on the object";
    EXPECT_EQ(log.Lines(), 0u);
}

TEST_F(Reflect, RoutinesAndDelayedCallsByName) {
    Door& d = world.CreateObject("d").AddComponent<Door>();
    EXPECT_TRUE(StartRoutineByName(d, "Creak"));
    EXPECT_TRUE(Invoke(d, "Open", 0.5f));
    EXPECT_FALSE(Invoke(d, "SetCode", 0.5f)) << "delayed calls take no argument";
    // 40 frames are about 0.67 seconds: past the 0.5 delay of Open, short of the one-second wait
    // in Creak.
    for (int i = 0; i < 40; ++i) world.Frame(1 / 60.f);
    EXPECT_EQ(d.calls, (std::vector<std::string>{"creak start", "Open"}));
    d.StopRoutine("Creak");
    // This brings the total to about 1.33 seconds, when an unstopped Creak would have added its
    // second entry.
    for (int i = 0; i < 40; ++i) world.Frame(1 / 60.f);
    EXPECT_EQ(d.calls.size(), 2u) << "stopped by the method's name";

    EXPECT_TRUE(Invoke(d, "Open", 0.1f));
    CancelInvoke(d, "Open");
    for (int i = 0; i < 20; ++i) world.Frame(1 / 60.f);
    EXPECT_EQ(d.calls.size(), 2u);
}

TEST_F(Reflect, GameWideValuesByQualifiedNameAndReset) {
    StaticInfo* s = FindStatic("Door.opened");
    ASSERT_NE(s, nullptr);
    Door::opened = 5;
    EXPECT_EQ(std::get<int32_t>(GetStaticValue(*s)), 5);
    EXPECT_TRUE(SetStaticValue(*s, Value(int32_t(9))));
    EXPECT_EQ(Door::opened, 9);
    ResetStatics();
    EXPECT_EQ(Door::opened, 0);
    EXPECT_EQ(FindStatic("Door.nothing"), nullptr);
}

TEST_F(Reflect, CopiesPointInternalReferencesAtTheCopy) {
    GameObject& outside = world.CreateObject("lamp");
    GameObject& tpl = world.CreateTemplate("Door");
    GameObject& handle = world.CreateTemplate("Handle");
    handle.GetTransform().SetParent(&tpl.GetTransform());
    Door& d = tpl.AddComponent<Door>();
    Door& inner = handle.AddComponent<Door>();
    d.handle = &handle;
    d.world = &outside;
    // One inner and one outer reference in the same array, so each element must be redirected or
    // kept on its own.
    d.hinges = {ObjectRef(&handle), ObjectRef(&outside)};
    d.twin = &inner;

    GameObject* copy = world.Instantiate(tpl);
    ASSERT_NE(copy, nullptr);
    Door* cd = copy->GetComponent<Door>();
    GameObject* copiedHandle = &copy->GetTransform().GetChild(0)->Owner();
    EXPECT_EQ(cd->handle.Get(), copiedHandle);
    EXPECT_EQ(cd->world.Get(), &outside);
    EXPECT_EQ(cd->hinges[0].Get(), copiedHandle);
    EXPECT_EQ(cd->hinges[1].Get(), &outside);
    // The twin is a component reference: it must lead to the Door on the copied handle, not the
    // one on the copy's root.
    EXPECT_EQ(cd->twin.Get(), copiedHandle->GetComponent<Door>());
    EXPECT_EQ(d.handle.Get(), &handle) << "the template is untouched";
}

} // namespace
