/*
 * Pins down the order in which a World calls the hooks of its components. A recording component
 * writes each call to a shared journal, and the tests compare that journal with the exact sequence
 * they expect after creating, enabling, running frames and destroying. They also cover what waits
 * for a later moment: Start, destruction, and waking inside a batch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

// Shared by every Recorder, so the fixture empties it before each test; tests clear it again to
// look at one phase only.
std::vector<std::string> journal;

// Overrides each hook the tests follow and notes it as "tag:Hook", so the journal shows both the
// order and which component was called.
struct Recorder : Component {
    explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
    std::string tag;
    void Awake() override { journal.push_back(tag + ":Awake"); }
    void OnEnable() override { journal.push_back(tag + ":OnEnable"); }
    void Start() override { journal.push_back(tag + ":Start"); }
    void Update() override { journal.push_back(tag + ":Update"); }
    void LateUpdate() override { journal.push_back(tag + ":LateUpdate"); }
    void OnDisable() override { journal.push_back(tag + ":OnDisable"); }
    void OnDestroy() override { journal.push_back(tag + ":OnDestroy"); }
};

struct Quiet : Component {}; // no per-frame hooks at all

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    World world;
    testing_support::LogCapture log;
};

using Journal = std::vector<std::string>;

TEST_F(Lifecycle, CreationStartFramesAndDestructionInOrder) {
    GameObject& o = world.CreateObject("hero");
    o.AddComponent<Recorder>();
    // Both calls happen inside AddComponent, before any frame; Start waits for the first one.
    EXPECT_EQ(journal, (Journal{"r:Awake", "r:OnEnable"}));

    world.Frame(1 / 60.f);
    EXPECT_EQ(journal, (Journal{"r:Awake", "r:OnEnable", "r:Start", "r:Update", "r:LateUpdate"}));

    journal.clear();
    world.Destroy(&o);
    EXPECT_TRUE(journal.empty()) << "destruction waits for the end of the frame";
    EXPECT_TRUE(ObjectRef(&o)) << "alive until the frame ends";
    EXPECT_EQ(world.Find("hero"), nullptr) << "but no longer found";
    world.Frame(1 / 60.f); // the destroyed object gets no more frame calls
    EXPECT_EQ(journal, (Journal{"r:OnDisable", "r:OnDestroy"}));

    journal.clear();
    world.Frame(1 / 60.f);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(world.Find("hero"), nullptr);
}

TEST_F(Lifecycle, StartWaitsUntilFirstEnabledAndRunsOnce) {
    GameObject& o = world.CreateObject("a");
    auto& r = o.AddComponent<Recorder>();
    r.SetEnabled(false);
    world.Frame(1 / 60.f);
    // Disabled before the first frame, the component gets neither Start nor Update, though Awake
    // and OnEnable had already run when it was added.
    EXPECT_EQ(journal, (Journal{"r:Awake", "r:OnEnable", "r:OnDisable"}));

    journal.clear();
    r.SetEnabled(true);
    world.Frame(1 / 60.f);
    // Switching off and on again between frames gives a new OnDisable and OnEnable but no second
    // Start.
    r.SetEnabled(false);
    r.SetEnabled(true);
    world.Frame(1 / 60.f);
    EXPECT_EQ(journal, (Journal{"r:OnEnable", "r:Start", "r:Update", "r:LateUpdate", "r:OnDisable", "r:OnEnable",
                                "r:Update", "r:LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectAwakensWhenFirstActivated) {
    GameObject& parent = world.CreateObject("parent");
    // Switched off before the child exists, so the child is never active while its component is
    // added and even Awake is held back.
    parent.SetActive(false);
    GameObject& child = world.CreateObject("child", &parent.GetTransform());
    child.AddComponent<Recorder>();
    world.Frame(1 / 60.f);
    EXPECT_TRUE(journal.empty());
    // The child's own flag stays on; only the parent keeps it inactive, which is why activating
    // the parent is enough to wake it.
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_FALSE(child.ActiveInHierarchy());

    parent.SetActive(true);
    world.Frame(1 / 60.f);
    EXPECT_EQ(journal, (Journal{"r:Awake", "r:OnEnable", "r:Start", "r:Update", "r:LateUpdate"}));
}

TEST_F(Lifecycle, ObjectsCreatedDuringUpdateActNextFrame) {
    struct Spawner : Component {
        void Update() override {
            // Spawns once only; otherwise the second frame would add another object and its calls
            // to the journal.
            if (done) return;
            done = true;
            GetWorld().CreateObject("late").AddComponent<Recorder>("late");
        }
        bool done = false;
    };
    world.CreateObject("s").AddComponent<Spawner>();
    world.Frame(1 / 60.f);
    // Awake and OnEnable run at once, in the middle of the frame, but the new object gets no
    // Start, Update or LateUpdate until the next one.
    EXPECT_EQ(journal, (Journal{"late:Awake", "late:OnEnable"}));
    journal.clear();
    world.Frame(1 / 60.f);
    EXPECT_EQ(journal, (Journal{"late:Start", "late:Update", "late:LateUpdate"}));
}

TEST_F(Lifecycle, OnlyComponentsWithPerFrameHooksAreListed) {
    world.CreateObject("q").AddComponent<Quiet>();
    world.CreateObject("r").AddComponent<Recorder>();
    // Two components were added, but the one without hooks costs nothing per frame.
    EXPECT_EQ(world.UpdateListSize(), 1u);
}

TEST_F(Lifecycle, BatchDefersWakeUntilTheWholeTreeExists) {
    struct FindsSibling : Component {
        void Awake() override { found = GetWorld().Find("second") != nullptr; }
        bool found = false;
    };
    // Outside a batch, Awake would run inside AddComponent, before the second object was created,
    // and the search would find nothing.
    world.BeginBatch();
    auto& f = world.CreateObject("first").AddComponent<FindsSibling>();
    world.CreateObject("second");
    world.EndBatch();
    EXPECT_TRUE(f.found);
}

TEST_F(Lifecycle, BadCallsHaveDefinedResults) {
    GameObject& o = world.CreateObject("x");
    o.AddComponent<Recorder>();
    world.Destroy(&o);
    world.Destroy(&o); // twice in one frame
    world.Frame(1 / 60.f);
    world.Destroy(&o); // after it is gone: the slot is dead, nothing happens
    world.Destroy(static_cast<GameObject*>(nullptr));
    world.Frame(1 / 60.f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r:OnDestroy"), 1);

    EXPECT_EQ(world.Find(""), nullptr);
    EXPECT_EQ(world.FindWithTag(""), nullptr);
    EXPECT_EQ(world.FindWithTag("never-used-tag"), nullptr);
    // Starts with an entry in it, so an empty result shows that the search clears the vector even
    // when the tag matches nothing.
    std::vector<GameObject*> all{&o};
    world.FindAllWithTag("", all);
    EXPECT_TRUE(all.empty());
}

TEST_F(Lifecycle, DelayedDestroyUsesScaledTime) {
    GameObject& o = world.CreateObject("fx");
    ObjectRef ref(&o);
    world.Destroy(&o, 0.5f);
    // 20 frames of 1/60 s make about 0.33 s, short of the 0.5 s delay.
    for (int i = 0; i < 20; ++i) world.Frame(1 / 60.f);
    EXPECT_TRUE(ref);
    world.GetClock().SetTimeScale(0);
    // A full second of frames, but at time scale 0 none of it counts towards the delay.
    for (int i = 0; i < 60; ++i) world.Frame(1 / 60.f);
    EXPECT_TRUE(ref) << "frozen time holds a timed destruction";
    world.GetClock().SetTimeScale(1);
    // 12 more frames add 0.2 s, which brings the scaled time to about 0.53 s, past the delay.
    for (int i = 0; i < 12; ++i) world.Frame(1 / 60.f);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesTheObject) {
    GameObject& o = world.CreateObject("o");
    auto& r = o.AddComponent<Recorder>();
    ComponentRef<Recorder> ref(&r);
    world.Frame(1 / 60.f);
    journal.clear();
    world.Destroy(&r);
    world.Frame(1 / 60.f);
    EXPECT_EQ(journal, (Journal{"r:OnDisable", "r:OnDestroy"}));
    EXPECT_FALSE(ref);
    // The component is gone from its object as well as from the reference, while the object itself
    // lives on.
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(ObjectRef(&o));
}

TEST_F(Lifecycle, ClearDestroysEverythingWithCallbacks) {
    GameObject& p = world.CreateObject("p");
    // Only the child records, so a single pair of calls in the journal shows that clearing reaches
    // down the tree and calls each hook once.
    world.CreateObject("c", &p.GetTransform()).AddComponent<Recorder>();
    // Templates must go as well; the reference is how the test sees it, since a template here has
    // no recorder.
    GameObject& t = world.CreateTemplate("template");
    ObjectRef tref(&t);
    world.Frame(1 / 60.f);
    journal.clear();
    world.Clear();
    EXPECT_EQ(journal, (Journal{"r:OnDisable", "r:OnDestroy"}));
    EXPECT_EQ(world.ObjectCount(), 0u);
    EXPECT_FALSE(tref);
}

} // namespace
