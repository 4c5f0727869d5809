// The physics glue seen from the scene: colliders and rigid bodies on objects,
// hooks delivered to components, casts through the scene API.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/allocation_counter.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "support/log_capture.h"

namespace platform {
namespace {

constexpr float kFrame = 0.02f; // one fixed step per frame at the default step

// Writes every hook it gets as "<own object> <hook> <other object>" into a shared list.
class Recorder : public Component {
public:
    std::vector<std::string>* lines = nullptr;
    std::function<void(Collider&)> onTriggerEnter;
    std::function<void(const Collision&)> onCollision;
    std::vector<CollisionContact> contacts; // of the last collision
    Vec3 relativeVelocity;

    void OnTriggerEnter(Collider& other) override {
        Write("enter", other.Object().Name());
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerExit(Collider& other) override { Write("exit", other.Object().Name()); }
    void OnCollisionEnter(const Collision& c) override {
        Write("collide", c.object ? c.object->Name() : "?");
        contacts.assign(c.contacts.begin(), c.contacts.end());
        relativeVelocity = c.relativeVelocity;
        if (onCollision) onCollision(c);
    }
    void OnMouseDown() override { Write("down", ""); }
    void OnMouseUp() override { Write("up", ""); }

private:
    void Write(const char* what, const std::string& other) {
        if (lines) lines->push_back(Object().Name() + " " + what + (other.empty() ? "" : " " + other));
    }
};

class ScenePhysics : public ::testing::Test {
protected:
    void SetUp() override { physics.Install(world); }

    // At `position` in its parent's space.
    GameObject& Object(std::string_view name, Vec3 position, Transform* parent = nullptr) {
        GameObject& o = world.CreateObject(name, parent);
        o.GetTransform().SetLocalPosition(position);
        return o;
    }
    BoxCollider& Box(std::string_view name, Vec3 position, Vec3 size, bool trigger = false) {
        BoxCollider& box = Object(name, position).AddComponent<BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        return box;
    }
    Recorder& Record(GameObject& o) {
        Recorder& r = o.AddComponent<Recorder>();
        r.lines = &lines;
        return r;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    RaycastHit Cast(const RaycastOptions& options) {
        RaycastHit hit;
        if (!Raycast(world, options, hit)) hit = {};
        return hit;
    }

    World world;
    PhysicsSystem physics; // declared after the world: it goes first
    std::vector<std::string> lines;
};

using Lines = std::vector<std::string>;

// --- triggers ---

TEST_F(ScenePhysics, CrossingFromOneTriggerIntoAnotherExitsBeforeItEnters) {
    Record(Box("A", {0, 0, 0}, {1, 1, 1}, true).Object());
    Record(Box("B", {2, 0, 0}, {1, 1, 1}, true).Object());
    GameObject& ball = Object("ball", {0, 0, 0});
    ball.AddComponent<SphereCollider>().radius = 0.1f;
    Frames(1);
    EXPECT_EQ(lines, (Lines{"A enter ball"}));

    lines.clear();
    ball.GetTransform().SetPosition({2, 0, 0}); // a static collider moved by its transform
    Frames(1);
    EXPECT_EQ(lines, (Lines{"A exit ball", "B enter ball"}));
    lines.clear();
    Frames(5);
    EXPECT_TRUE(lines.empty());
}

TEST_F(ScenePhysics, TriggerMovedByItsTransformFindsWhatItReaches) {
    // A trigger with no rigid body anywhere, carried by its parent.
    GameObject& carrier = Object("carrier", {10, 0, 0});
    GameObject& sensor = Object("sensor", {0, 0, 0}, &carrier.GetTransform());
    sensor.AddComponent<SphereCollider>().isTrigger = true;
    Record(sensor);
    Record(Box("crate", {0, 0, 0}, {1, 1, 1}).Object());
    Frames(2);
    EXPECT_TRUE(lines.empty());

    carrier.GetTransform().SetPosition({0.5f, 0, 0});
    Frames(1);
    EXPECT_EQ(lines, (Lines{"sensor enter crate", "crate enter sensor"}));
    lines.clear();
    carrier.GetTransform().SetPosition({0, 5, 0});
    Frames(1);
    EXPECT_EQ(lines, (Lines{"sensor exit crate", "crate exit sensor"}));
}

TEST_F(ScenePhysics, DisableDeactivateAndDestroyEndTheOverlapWithOneExit) {
    enum class Action { DisableCollider, Deactivate, Destroy };
    const struct {
        const char* label;
        Action action;
        bool onTrigger; // act on the trigger's side, else on the other's
        Lines expected; // after the action, over the following frames
    } cases[] = {
        // A disabled collider's object still hears of it; an inactive or destroyed one does not.
        {"disable the trigger", Action::DisableCollider, true, {"zone exit visitor", "visitor exit zone"}},
        {"disable the visitor", Action::DisableCollider, false, {"zone exit visitor", "visitor exit zone"}},
        {"deactivate the trigger", Action::Deactivate, true, {"visitor exit zone"}},
        {"deactivate the visitor", Action::Deactivate, false, {"zone exit visitor"}},
        {"destroy the trigger", Action::Destroy, true, {"visitor exit zone"}},
        {"destroy the visitor", Action::Destroy, false, {"zone exit visitor"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        world.Clear();
        lines.clear();
        BoxCollider& zone = Box("zone", {}, {2, 2, 2}, true);
        BoxCollider& visitor = Box("visitor", {}, {0.5f, 0.5f, 0.5f});
        Record(zone.Object());
        Record(visitor.Object());
        Frames(1);
        ASSERT_EQ(lines, (Lines{"zone enter visitor", "visitor enter zone"}));
        lines.clear();

        Collider& target = c.onTrigger ? static_cast<Collider&>(zone) : visitor;
        switch (c.action) {
        case Action::DisableCollider: target.SetEnabled(false); break;
        case Action::Deactivate: target.Object().SetActive(false); break;
        case Action::Destroy: world.Destroy(&target.Object()); break;
        }
        // Out of the casts at once (a destroyed object's only at the end of the frame).
        if (c.action != Action::Destroy) {
            EXPECT_FALSE(target.InSimulation());
            const RaycastHit hit = Cast({.origin = {0, 5, 0}, .direction = {0, -1, 0}});
            EXPECT_NE(hit.collider, &target);
        }
        Frames(3);
        EXPECT_EQ(lines, c.expected);
        EXPECT_EQ(physics.BodyCount(), c.action == Action::Destroy ? 1u : 2u);

        if (c.action == Action::Destroy) continue;
        lines.clear();
        if (c.action == Action::DisableCollider) target.SetEnabled(true);
        else target.Object().SetActive(true);
        Frames(1);
        EXPECT_EQ(lines, (Lines{"zone enter visitor", "visitor enter zone"}));
    }
}

TEST_F(ScenePhysics, ResizingAnOverlappingTriggerIsNoNewsUntilItLetsGo) {
    BoxCollider& zone = Box("zone", {}, {2, 2, 2}, true);
    Record(zone.Object());
    Box("visitor", {0.6f, 0, 0}, {0.2f, 0.2f, 0.2f});
    Frames(1);
    ASSERT_EQ(lines, (Lines{"zone enter visitor"}));
    lines.clear();

    zone.size = {3, 3, 3};                               // rebuilt, still overlapping
    zone.GetTransform().SetLocalScale({1.5f, 1, 1});      // and again
    Frames(3);
    EXPECT_TRUE(lines.empty());
    zone.size = {0.5f, 0.5f, 0.5f};                      // now it lets go
    Frames(1);
    EXPECT_EQ(lines, (Lines{"zone exit visitor"}));
}

TEST_F(ScenePhysics, AHandlerThatDestroysTheOtherSideStopsItsDelivery) {
    // A and C are both entered by B in the same step; A's first component destroys B.
    Recorder& a = Record(Box("A", {-0.6f, 0, 0}, {1, 1, 1}, true).Object());
    Record(a.Object()); // A's second component must not hear of B either
    Record(Box("B", {}, {0.5f, 0.5f, 0.5f}).Object());
    Record(Box("C", {0.6f, 0, 0}, {1, 1, 1}, true).Object());
    a.onTriggerEnter = [this](Collider& other) { world.Destroy(&other.Object()); };
    Frames(1);
    // Nothing reached B, A's second component or C, and no exit follows the cut-short enter.
    EXPECT_EQ(lines, (Lines{"A enter B"}));
    Frames(2);
    EXPECT_EQ(lines, (Lines{"A enter B"}));
    EXPECT_EQ(physics.BodyCount(), 2u);
}

TEST_F(ScenePhysics, AHandlerThatDestroysTheOtherSideOfAContactStopsItsDelivery) {
    // The ground, made first, hears of the contact first, and destroys the crate.
    Recorder& ground = Record(Box("ground", {0, -0.5f, 0}, {20, 1, 20}).Object());
    ground.onCollision = [this](const Collision& c) { world.Destroy(c.object.Get()); };
    GameObject& crate = Box("crate", {0, 0.6f, 0}, {1, 1, 1}).Object();
    crate.AddComponent<Rigidbody>();
    Record(crate);
    Frames(30);
    EXPECT_EQ(lines, (Lines{"ground collide crate"}));
    EXPECT_EQ(physics.BodyCount(), 1u);
}

// --- contacts ---

TEST_F(ScenePhysics, BothSidesOfAContactGetItsPointsWithNormalsTowardsThemselves) {
    Recorder& ground = Record(Box("ground", {0, -0.5f, 0}, {20, 1, 20}).Object());
    BoxCollider& box = Box("box", {0, 2, 0}, {1, 1, 1});
    box.Object().AddComponent<Rigidbody>();
    Recorder& falling = Record(box.Object());
    Frames(100);
    ASSERT_EQ(lines, (Lines{"ground collide box", "box collide ground"}));

    ASSERT_GE(falling.contacts.size(), 3u);
    ASSERT_EQ(ground.contacts.size(), falling.contacts.size());
    for (size_t i = 0; i < falling.contacts.size(); ++i) {
        const CollisionContact& up = falling.contacts[i];
        const CollisionContact& down = ground.contacts[i];
        EXPECT_NEAR(up.point.y, 0.0f, 0.05f);
        EXPECT_EQ(up.point, down.point);
        EXPECT_GT(up.normal.y, 0.99f);   // from the ground towards the box
        EXPECT_LT(down.normal.y, -0.99f); // from the box towards the ground
        EXPECT_EQ(up.thisCollider, &box);
        EXPECT_EQ(down.otherCollider, &box);
        EXPECT_EQ(down.thisCollider, up.otherCollider);
    }
    // Landing from 1.5 units up: about 5.4 units per second, seen from each side.
    EXPECT_NEAR(falling.relativeVelocity.y, std::sqrt(2 * 9.81f * 1.5f), 0.3f);
    EXPECT_NEAR(ground.relativeVelocity.y, -falling.relativeVelocity.y, 1e-5f);
}

// --- rigid bodies ---

TEST_F(ScenePhysics, ADynamicBodyFallsItsTransformFollowsAndAtRestStopsWriting) {
    Box("ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& parent = Object("holder", {5, 0, 0});
    GameObject& crate = Object("crate", {0, 3, 0}, &parent.GetTransform());
    crate.AddComponent<BoxCollider>();
    Rigidbody& rb = crate.AddComponent<Rigidbody>();

    world.GetClock().SetFixedDeltaTime(0.005f); // slow motion shortens the step
    world.Frame(0.005f);
    EXPECT_NEAR(rb.Velocity().y, -9.81f * 0.005f, 1e-4f);
    world.GetClock().SetFixedDeltaTime(0.02f);

    Frames(10);
    const Vec3 falling = crate.GetTransform().Position();
    EXPECT_LT(falling.y, 2.9f);
    EXPECT_NEAR(falling.x, 5.0f, 1e-4f);
    Frames(290);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(crate.GetTransform().LocalPosition().x, 0.0f, 1e-3f); // written in the parent's space
    const uint32_t resting = crate.GetTransform().Version();
    Frames(20);
    EXPECT_EQ(crate.GetTransform().Version(), resting) << "a body at rest wrote its pose";

    // Teleported by its transform, it keeps falling from there.
    crate.GetTransform().SetPosition({5, 10, 0});
    Frames(1);
    EXPECT_GT(crate.GetTransform().Position().y, 9.9f);
    EXPECT_LT(crate.GetTransform().Position().y, 10.0f);
}

TEST_F(ScenePhysics, ForceActsOverTheNextStepImpulseAtOnce) {
    const struct {
        ForceMode mode;
        float now, afterStep, afterTwo; // x velocity for a push of 10 on a 2 kg body
    } cases[] = {
        {ForceMode::Force, 0, 0.1f, 0.1f},
        {ForceMode::Acceleration, 0, 0.2f, 0.2f},
        {ForceMode::Impulse, 5, 5, 5},
        {ForceMode::VelocityChange, 10, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        world.Clear();
        SphereCollider& ball = Object("ball", {}).AddComponent<SphereCollider>();
        Rigidbody& rb = ball.Object().AddComponent<Rigidbody>();
        rb.mass = 2;
        rb.useGravity = false;
        Frames(1);
        rb.AddForce({10, 0, 0}, c.mode);
        EXPECT_NEAR(rb.Velocity().x, c.now, 1e-4f);
        Frames(1);
        EXPECT_NEAR(rb.Velocity().x, c.afterStep, 1e-4f);
        Frames(1);
        EXPECT_NEAR(rb.Velocity().x, c.afterTwo, 1e-4f);
    }

    // Given in the frame the object is made, before its body exists.
    world.Clear();
    Rigidbody& shot = Object("shot", {}).AddComponent<Rigidbody>();
    shot.Object().AddComponent<SphereCollider>().radius = 0.1f;
    shot.useGravity = false;
    shot.SetVelocity({0, 0, 100});
    EXPECT_EQ(shot.Velocity(), (Vec3{0, 0, 100}));
    Frames(1);
    EXPECT_NEAR(shot.GetTransform().Position().z, 2.0f, 1e-3f);
}

// A push off the centre moves the body and spins it; the point's velocity shows both.
TEST_F(ScenePhysics, AForceAtAPointPushesAndTurnsATorqueOnlyTurns) {
    BoxCollider& box = Box("plank", {}, {2, 0.2f, 0.2f});
    Rigidbody& rb = box.Object().AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.AddForceAtPosition({0, 10, 0}, {1, 0, 0}); // not built yet: ignored
    Frames(1);
    EXPECT_EQ(rb.Velocity(), Vec3{});
    rb.AddForceAtPosition({0, 10, 0}, {1, 0, 0}); // up at the right-hand end
    Frames(1);
    EXPECT_NEAR(rb.Velocity().y, 0.2f, 1e-4f) << "10 N on 1 kg over one 0.02 s step";
    EXPECT_GT(rb.AngularVelocity().z, 0.1f) << "and it turns about the forward axis, right end up";
    const Vec3 right = rb.GetPointVelocity(box.GetTransform().TransformPoint({1, 0, 0}));
    const Vec3 left = rb.GetPointVelocity(box.GetTransform().TransformPoint({-1, 0, 0}));
    EXPECT_GT(right.y, rb.Velocity().y);
    EXPECT_LT(left.y, rb.Velocity().y);
    EXPECT_NEAR((right.y + left.y) * 0.5f, rb.Velocity().y, 1e-3f);

    world.Clear();
    Rigidbody& wheel = Box("wheel", {}, {1, 1, 1}).Object().AddComponent<Rigidbody>();
    wheel.useGravity = false;
    Frames(1);
    wheel.AddTorque({0, 5, 0});
    Frames(1);
    EXPECT_GT(wheel.AngularVelocity().y, 0.1f);
    EXPECT_NEAR(Length(wheel.Velocity()), 0.0f, 1e-5f);
}

// Listeners act once in every fixed step, before it, however many steps a frame takes.
TEST_F(ScenePhysics, StepListenersActOnceBeforeEveryStep) {
    struct Counter : PhysicsStepListener {
        std::vector<float> steps;
        Vec3 seen;               // where the ball stood when the step was about to run
        Rigidbody* ball = nullptr;
        void BeforePhysicsStep(float step) override {
            steps.push_back(step);
            if (ball) seen = ball->GetTransform().Position();
        }
    } counter;
    Rigidbody& ball = Object("ball", {0, 10, 0}).AddComponent<Rigidbody>();
    ball.Object().AddComponent<SphereCollider>();
    counter.ball = &ball;
    physics.AddStepListener(counter);
    physics.AddStepListener(counter); // a second add does nothing
    world.Frame(0.01f);                // under one step: none
    EXPECT_TRUE(counter.steps.empty());
    world.Frame(0.05f);                // 0.06 s due: three steps
    EXPECT_EQ(counter.steps, (std::vector<float>{kFrame, kFrame, kFrame}));
    EXPECT_LT(counter.seen.y, 10.0f) << "the last call saw the pose the step before it left";
    EXPECT_GT(counter.seen.y, ball.GetTransform().Position().y);
    physics.RemoveStepListener(counter);
    world.Frame(kFrame);
    EXPECT_EQ(counter.steps.size(), 3u);
}

TEST_F(ScenePhysics, KinematicAtRestStaysPut) {
    const struct {
        const char* label;
        std::function<void(Rigidbody&)> hold;
    } cases[] = {
        {"kinematic from the start", [](Rigidbody&) {}},
        {"made kinematic while falling, velocity zeroed",
         [](Rigidbody& rb) {
             rb.SetVelocity({});
             rb.isKinematic = true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        world.Clear();
        GameObject& arrow = Object("arrow", {0, 10, 0});
        arrow.AddComponent<CapsuleCollider>();
        Rigidbody& rb = arrow.AddComponent<Rigidbody>();
        rb.isKinematic = std::string(c.label) == "kinematic from the start";
        Frames(10);
        c.hold(rb);
        Frames(1);
        const Vec3 held = arrow.GetTransform().Position();
        rb.SetVelocity({0, 0, 50}); // ignored by a kinematic body
        Frames(50);
        EXPECT_EQ(arrow.GetTransform().Position(), held);
        EXPECT_NEAR(Length(rb.Velocity()), 0.0f, 1e-6f);
        // Moved by its transform, it goes where it is put.
        arrow.GetTransform().SetPosition({3, 3, 3});
        Frames(1);
        EXPECT_EQ(Cast({.origin = {3, 10, 3}, .direction = {0, -1, 0}}).collider, arrow.GetComponent<Collider>());
    }
}

TEST_F(ScenePhysics, ReparentingCarriesTheColliderAndItsRigidBody) {
    GameObject& a = Object("A", {0, 0, 0});
    GameObject& b = Object("B", {20, 0, 0});
    GameObject& part = Object("part", {0, 0, 5}, &a.GetTransform());
    SphereCollider& sphere = part.AddComponent<SphereCollider>();
    auto hitAt = [this](Vec3 p) { return Cast({.origin = p + Vec3{0, 10, 0}, .direction = {0, -1, 0}}).collider; };
    Frames(1);
    EXPECT_EQ(hitAt({0, 0, 5}), &sphere);

    a.GetTransform().SetPosition({0, 0, -5}); // the parent moves: the part goes along
    physics.Sync();                           // seen by casts within this frame too
    EXPECT_EQ(hitAt({0, 0, 0}), &sphere);
    EXPECT_EQ(hitAt({0, 0, 5}), nullptr);

    part.GetTransform().SetParent(&b.GetTransform(), false); // local (0, 0, 5) under B
    Frames(1);
    EXPECT_EQ(hitAt({20, 0, 5}), &sphere);
    EXPECT_EQ(sphere.AttachedRigidbody(), nullptr);

    // Under a rigid body it becomes a carried part of it: the body's own object hears
    // its triggers too, and the parts never push each other.
    b.AddComponent<BoxCollider>().size = {2, 2, 2};
    Rigidbody& rb = b.AddComponent<Rigidbody>();
    rb.useGravity = false;
    Record(b);
    part.GetTransform().SetLocalPosition({0.5f, 0, 0}); // inside B's own box
    Box("target", {20, 0, 10}, {1, 1, 1});
    Frames(5);
    EXPECT_EQ(sphere.AttachedRigidbody(), &rb);
    EXPECT_TRUE(lines.empty());
    EXPECT_NEAR(Length(rb.Velocity()), 0.0f, 1e-6f);

    sphere.isTrigger = true;
    part.GetTransform().SetLocalPosition({0, 0, 3});
    b.GetTransform().SetPosition({20, 0, 6.5f}); // the part reaches the target, B's box does not
    Frames(1);
    EXPECT_EQ(lines, (Lines{"B enter target"}));
}

// --- casts ---

TEST_F(ScenePhysics, RaycastTakesTheNearestAcceptedCollider) {
    // Along +z: a trigger at 2, a crate at 4 (with a rigid body), a wall on layer 8 at 6,
    // a box on the ignore-raycast layer at 8, a disabled box at 1.
    BoxCollider& trigger = Box("trigger", {0, 0, 2}, {1, 1, 1}, true);
    BoxCollider& crate = Box("crate", {0, 0, 4}, {1, 1, 1});
    Rigidbody& crateBody = crate.Object().AddComponent<Rigidbody>();
    crateBody.isKinematic = true;
    BoxCollider& wall = Box("wall", {0, 0, 6}, {1, 1, 1});
    wall.Object().SetLayer(8);
    BoxCollider& ignored = Box("ignored", {0, 0, 8}, {1, 1, 1});
    ignored.Object().SetLayer(kIgnoreRaycastLayer);
    Box("off", {0, 0, 1}, {1, 1, 1}).SetEnabled(false);
    const uint32_t noDefault = LayerMask::GetMask(8, kIgnoreRaycastLayer);
    const struct {
        const char* label;
        RaycastOptions options;
        Collider* expected;
        float distance;
    } cases[] = {
        {"defaults hit triggers", {}, &trigger, 1.5f},
        {"no triggers", {.hitTriggers = false}, &crate, 3.5f},
        {"too short", {.maxDistance = 3.4f, .hitTriggers = false}, nullptr, 0},
        {"just long enough", {.maxDistance = 3.6f, .hitTriggers = false}, &crate, 3.5f},
        {"layer 8 and 2 only", {.layerMask = noDefault}, &wall, 5.5f},
        {"layer 2 only", {.layerMask = LayerMask::GetMask(kIgnoreRaycastLayer)}, &ignored, 7.5f},
        {"from behind", {.origin = {0, 0, 20}, .direction = {0, 0, -1}, .layerMask = LayerMask::kEverything},
         &ignored, 11.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const RaycastHit hit = Cast(c.options);
        ASSERT_EQ(hit.collider, c.expected);
        if (!c.expected) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_EQ(hit.object, &c.expected->Object());
        EXPECT_EQ(hit.transform, &c.expected->GetTransform());
        EXPECT_EQ(hit.rigidbody, c.expected == &crate ? &crateBody : nullptr);
        EXPECT_NEAR(std::fabs(hit.normal.z), 1.0f, 1e-4f);
    }

    RaycastHit hit;
    EXPECT_TRUE(Linecast(world, {0, 0, 0}, {0, 0, 10}, hit, LayerMask::kDefault, false));
    EXPECT_EQ(hit.collider, &crate);
    EXPECT_FALSE(Linecast(world, {0, 0, 0}, {0, 0, 1.4f}, LayerMask::GetMask(0, 8), hit));
    EXPECT_TRUE(Raycast(world, Ray{{0, 0, 0}, {0, 0, 1}}, hit, 100.0f, LayerMask::GetMask(8)));
    EXPECT_EQ(hit.collider, &wall);
    std::vector<RaycastHit> all;
    ASSERT_EQ(RaycastAll(world, {}, all), 3u);
    EXPECT_EQ(all[0].collider, &trigger);
    EXPECT_EQ(all[2].collider, &wall);

    // A collider made this frame is seen by the next cast; one moved after the
    // frame's first cast, from the next frame on.
    BoxCollider& late = Box("late", {0, 0, 0.2f}, {0.1f, 0.1f, 0.1f});
    EXPECT_EQ(Cast({.origin = {0, 0, -1}}).collider, &late);
    late.GetTransform().SetPosition({0, 0, 50});
    Frames(1);
    EXPECT_EQ(Cast({.origin = {0, 0, -1}}).collider, &trigger);
}

// --- the system leaving and a new one coming ---

// What a system that left its world knew of the colliders and bodies goes with it: a new
// system installed in the same world takes them up afresh, and they act in it as before.
TEST_F(ScenePhysics, ANewSystemInTheSameWorldTakesUpTheCollidersAndBodiesThere) {
    Box("floor", {0, -1, 0}, {20, 1, 20});
    BoxCollider& crate = Box("crate", {0, 2, 0}, {1, 1, 1});
    crate.Object().AddComponent<Rigidbody>();
    Frames(3);
    ASSERT_TRUE(crate.InSimulation());

    physics.Uninstall(world);
    EXPECT_FALSE(crate.InSimulation());
    PhysicsSystem fresh;
    fresh.Install(world);
    const float startY = crate.GetTransform().Position().y;
    Frames(10);
    EXPECT_TRUE(crate.InSimulation());
    EXPECT_LT(crate.GetTransform().Position().y, startY - 0.1f) << "the crate's body falls in the new system";
    const RaycastHit hit = Cast({.origin = {0, 10, 0}, .direction = {0, -1, 0}});
    EXPECT_EQ(hit.collider, &crate);

    world.Destroy(&crate.Object());
    Frames(1);
    EXPECT_EQ(Cast({.origin = {0, 10, 0}, .direction = {0, -1, 0}}).object, world.Find("floor"));
    fresh.Uninstall(world);
}

// --- pointer ---

TEST_F(ScenePhysics, PointerDownAndUpReachTheObjectUnderItThroughTheMainCamera) {
    world.Input().SetScreenSize({1280, 720});
    GameObject& cam = Object("camera", {0, 0, -10});
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    GameObject& button = Box("button", {0, 0, 0}, {2, 2, 2}).Object();
    Record(button);
    Record(button); // every component of the object hears it
    Record(Box("other", {30, 0, 0}, {2, 2, 2}).Object());

    auto tap = [this](Vec2 at, bool press) {
        world.Input().BeginFrame();
        world.Input().SetPointerPosition(at);
        if (press) world.Input().PressPointer();
        else world.Input().ReleasePointer();
        world.Frame(kFrame);
    };
    tap({640, 360}, true);
    EXPECT_EQ(lines, (Lines{"button down", "button down"}));
    EXPECT_EQ(physics.PressedObject(), &button);
    tap({10, 10}, false); // released elsewhere: the pressed object still gets its up
    EXPECT_EQ(lines, (Lines{"button down", "button down", "button up", "button up"}));

    lines.clear();
    tap({10, 10}, true); // nothing under the pointer
    tap({10, 10}, false);
    EXPECT_TRUE(lines.empty());
}

// A press the interface takes stays there: an interface control over an object in the world
// keeps the press (and its release) from it; a plain picture over it does not.
TEST_F(ScenePhysics, APressOnAnInterfaceControlNeverReachesTheObjectBehindIt) {
    UiSystem ui;
    ui.Install(world);
    world.Input().SetScreenSize({1280, 720});
    GameObject& cam = Object("camera", {0, 0, -10});
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    Record(Box("crate", {0, 0, 0}, {2, 2, 2}).Object()); // about 140 pixels across, at the centre

    GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>().scaleMode = Canvas::kConstantPixelSize;
    auto element = [&](const char* name, Vec2 at) -> GameObject& {
        GameObject& o = world.CreateObject(name, &canvas.GetTransform());
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchoredPosition = at;
        rt.sizeDelta = {40, 40};
        o.AddComponent<Image>();
        return o;
    };
    int clicks = 0;
    element("button", {-40, 0}).AddComponent<Button>().AddListener([&] { ++clicks; });
    element("picture", {40, 0});
    Frames(1);

    const struct {
        const char* label;
        Vec2 at;
        Lines expected;
        int clicks;
    } cases[] = {
        {"on the button", {600, 360}, {}, 1},
        {"on the picture", {680, 360}, {"crate down", "crate up"}, 0},
        {"on the crate alone", {640, 400}, {"crate down", "crate up"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        lines.clear();
        clicks = 0;
        for (bool press : {true, false}) {
            world.Input().BeginFrame();
            world.Input().SetPointerPosition(c.at);
            if (press) world.Input().PressPointer();
            else world.Input().ReleasePointer();
            world.Frame(kFrame);
        }
        EXPECT_EQ(lines, c.expected);
        EXPECT_EQ(clicks, c.clicks);
    }
    ui.Uninstall(world);
}

// --- bad input ---

TEST_F(ScenePhysics, BadInputLeavesTheColliderOutWithOneLine) {
    testing_support::LogCapture log;
    const float nan = std::nanf("");
    const struct {
        const char* label;
        std::function<Collider&(GameObject&)> make;
        const char* says;
        std::function<void(Collider&)> fix;
    } cases[] = {
        {"zero box size",
         [](GameObject& o) -> Collider& {
             auto& b = o.AddComponent<BoxCollider>();
             b.size = {1, 0, 1};
             return b;
         },
         "BoxCollider on 'root/crate': size (1, 0, 1)",
         [](Collider& c) { static_cast<BoxCollider&>(c).size = {1, 1, 1}; }},
        {"negative radius",
         [](GameObject& o) -> Collider& {
             auto& s = o.AddComponent<SphereCollider>();
             s.radius = -1;
             return s;
         },
         "SphereCollider on 'root/crate': radius -1", [](Collider& c) { static_cast<SphereCollider&>(c).radius = 1; }},
        {"zero capsule height",
         [](GameObject& o) -> Collider& {
             auto& s = o.AddComponent<CapsuleCollider>();
             s.height = 0;
             return s;
         },
         "CapsuleCollider on 'root/crate': height 0", [](Collider& c) { static_cast<CapsuleCollider&>(c).height = 2; }},
        {"NaN position",
         [nan](GameObject& o) -> Collider& {
             o.GetTransform().SetPosition({nan, 0, 0});
             return o.AddComponent<BoxCollider>();
         },
         "BoxCollider on 'root/crate': position (nan,",
         [](Collider& c) { c.GetTransform().SetPosition({}); }},
        {"zero scale",
         [](GameObject& o) -> Collider& {
             o.GetTransform().SetLocalScale({1, 1, 0});
             return o.AddComponent<SphereCollider>();
         },
         "SphereCollider on 'root/crate': scale (1, 1, 0)",
         [](Collider& c) { c.GetTransform().SetLocalScale({1, 1, 1}); }},
        {"massless rigid body",
         [](GameObject& o) -> Collider& {
             o.AddComponent<Rigidbody>().mass = 0;
             return o.AddComponent<BoxCollider>();
         },
         "Rigidbody on 'root/crate': mass 0", [](Collider& c) { c.Object().GetComponent<Rigidbody>()->mass = 1; }},
        {"mesh index out of range",
         [](GameObject& o) -> Collider& {
             auto& m = o.AddComponent<MeshCollider>();
             m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
             m.triangles = {0, 1, 3};
             return m;
         },
         "MeshCollider on 'root/crate': triangles[2] = 3",
         [](Collider& c) { static_cast<MeshCollider&>(c).triangles[2] = 2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        world.Clear();
        platform::log::Clear();
        GameObject& root = Object("root", {});
        GameObject& crate = Object("crate", {}, &root.GetTransform());
        Collider& collider = c.make(crate);
        Frames(5);
        EXPECT_EQ(log.Lines(), 1u);
        EXPECT_TRUE(log.Contains(c.says)) << (log.Lines() ? platform::log::Captured()[0].text : "");
        EXPECT_FALSE(collider.InSimulation());
        EXPECT_EQ(physics.BodyCount(), 0u);
        EXPECT_FALSE(Raycast(world, {.origin = {0, 10, 0}, .direction = {0, -1, 0}}));

        c.fix(collider);
        if (auto* mesh = dynamic_cast<MeshCollider*>(&collider)) mesh->MarkMeshChanged();
        Frames(1);
        EXPECT_TRUE(collider.InSimulation());
        EXPECT_EQ(log.Lines(), 1u);
    }
}

// A panel scaled down to nothing while hidden: the colliders under it sit out
// quietly and come in once it grows. A collider's own zero scale stays a fault.
TEST_F(ScenePhysics, ACollapsedParentKeepsItsCollidersOutWithoutAFault) {
    testing_support::LogCapture log;
    GameObject& panel = Object("panel", {});
    panel.GetTransform().SetLocalScale({0, 0, 1});
    GameObject& button = Object("button", {}, &panel.GetTransform());
    BoxCollider& box = button.AddComponent<BoxCollider>();
    Frames(3);
    EXPECT_FALSE(box.InSimulation());
    EXPECT_EQ(log.Lines(), 0u);

    panel.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    Frames(1);
    EXPECT_TRUE(box.InSimulation());
    panel.GetTransform().SetLocalScale({0, 0, 1}); // hidden again
    Frames(1);
    EXPECT_FALSE(box.InSimulation());
    EXPECT_EQ(log.Lines(), 0u);

    button.GetTransform().SetLocalScale({1, 0, 1}); // its own zero is the collider's fault, parent or not
    panel.GetTransform().SetLocalScale({1, 1, 1});
    Frames(1);
    EXPECT_FALSE(box.InSimulation());
    EXPECT_EQ(log.Lines(), 1u);
    EXPECT_TRUE(log.Contains("BoxCollider on 'panel/button': scale (1, 0, 1)"));
}

// --- set-up ---

TEST(ScenePhysicsTypes, ScenesFindTheComponentsAndTheirFields) {
    const struct {
        const char* type;
        std::vector<const char*> fields;
    } cases[] = {
        {"BoxCollider", {"isTrigger", "center", "size"}},
        {"SphereCollider", {"isTrigger", "center", "radius"}},
        {"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
        {"MeshCollider", {"isTrigger", "center", "vertices", "triangles"}},
        {"Rigidbody",
         {"mass", "useGravity", "isKinematic", "freezeRotation", "freezeRotationX", "freezeRotationY",
          "freezeRotationZ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const ComponentType* type = FindComponentType(c.type);
        ASSERT_NE(type, nullptr);
        EXPECT_NE(type->create, nullptr);
        for (const char* field : c.fields) EXPECT_NE(FindField(*type, field), nullptr) << field;
    }
    // The base is known by name, but a scene cannot add one: it has no shape.
    const ComponentType* base = FindComponentType("Collider");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->create, nullptr);
    EXPECT_TRUE(FindComponentType("BoxCollider")->IsA(*base));

    World world;
    BoxCollider& box = world.CreateObject("crate").AddComponent<BoxCollider>();
    ASSERT_TRUE(SetFieldValue(box, *FindField(box.Type(), "size"), Value(Vec3{2, 3, 4})));
    ASSERT_TRUE(SetFieldValue(box, *FindField(box.Type(), "isTrigger"), Value(true)));
    EXPECT_EQ(box.size, (Vec3{2, 3, 4}));
    EXPECT_TRUE(box.isTrigger);
}

// --- steady state ---

class Counter : public Component {
public:
    int events = 0;
    void OnTriggerEnter(Collider&) override { ++events; }
    void OnTriggerExit(Collider&) override { ++events; }
    void OnCollisionEnter(const Collision& c) override { events += c.contacts.empty() ? 0 : 1; }
};

TEST_F(ScenePhysics, ARunningSceneAllocatesNothing) {
    Box("ground", {0, -0.5f, 0}, {60, 1, 60});
    Counter& counter = Box("sweeper", {-20, 0.5f, 0}, {1, 1, 1}, true).Object().AddComponent<Counter>();
    GameObject& sweeper = counter.Object();
    std::vector<Rigidbody*> crates;
    for (int i = 0; i < 20; ++i) {
        GameObject& o = Box("crate", {i * 2.0f - 19, 0.5f, 0}, {0.6f, 0.6f, 0.6f}).Object();
        crates.push_back(&o.AddComponent<Rigidbody>());
        o.AddComponent<Counter>();
    }
    std::vector<RaycastHit> hits;
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            const float t = static_cast<float>(i % 100) / 100.0f;
            sweeper.GetTransform().SetPosition({t < 0.5f ? -20 + 80 * t : 60 - 80 * t, 0.5f, 0});
            if (i % 50 == 0) { // one crate is thrown up to land again
                Rigidbody& rb = *crates[static_cast<size_t>(i / 50) % crates.size()];
                rb.AddForce({0, 6, 0}, ForceMode::VelocityChange);
            }
            world.Frame(kFrame);
            RaycastHit hit;
            Raycast(world, {.origin = sweeper.GetTransform().Position() + Vec3{0, 5, 0}, .direction = {0, -1, 0}},
                    hit);
            RaycastAll(world, {.origin = {-25, 0.5f, 0}, .direction = {1, 0, 0}}, hits);
        }
    };
    run(300);
    const int before = counter.events;
    const uint64_t bulletBefore = PhysicsAllocationCount();
    testing_support::StartCountingNews();
    run(200);
    EXPECT_EQ(testing_support::StopCountingNews(), 0);
    EXPECT_EQ(PhysicsAllocationCount() - bulletBefore, 0u);
    EXPECT_GT(counter.events - before, 20); // the sweeper really met the crates
}

} // namespace
} // namespace platform
