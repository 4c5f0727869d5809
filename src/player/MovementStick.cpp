/*
 * Turns stick, key or gamepad input into a step and a turn of one character each frame. ReadThrow
 * reduces the input to a vector no longer than 1, ShowKnob mirrors it on screen, Update makes a
 * world direction and speed of it, and StepOver decides where the step may end. The drag lives
 * between frames in dragging_, dragCentre_ and dragRadius_, set together when a press lands on the
 * base. The position is written straight to the transform, so walls stop the character only
 * through StepOver.
 */
#include "player/MovementStick.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/physics.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_rect.h"

namespace game {

using namespace platform;

namespace {
constexpr float kWaist = 0.9f;       // height of the wall probe above the feet
constexpr float kGroundProbe = 1.5f; // how far above and below the feet the ground is looked for
} // namespace

void MovementStick::Describe(TypeBuilder<MovementStick>& t) {
    t.Field("person", &MovementStick::person)
        .Field("stickBase", &MovementStick::stickBase)
        .Field("knob", &MovementStick::knob)
        .Field("walkSpeed", &MovementStick::walkSpeed)
        .Field("runSpeed", &MovementStick::runSpeed)
        .Field("runFrom", &MovementStick::runFrom)
        .Field("deadZone", &MovementStick::deadZone)
        .Field("turnSpeed", &MovementStick::turnSpeed)
        .Field("bodyRadius", &MovementStick::bodyRadius)
        .Field("direction", &MovementStick::direction)
        .Field("speed", &MovementStick::speed);
}

void MovementStick::Start() { ShowKnob({}); }

void MovementStick::OnDisable() {
    dragging_ = false;
    speed = 0;
}

Vec2 MovementStick::ReadThrow() {
    const InputState& in = Input();
    GameObject* base = stickBase.Get();
    if (in.PointerDown() && base && base->ActiveInHierarchy()) {
        Rect r;
        // A drag begins only with a press inside the base, but goes on when the pointer leaves it.
        // Centre and radius stay as they were at the press; the width test keeps the division by
        // dragRadius_ from dividing by zero.
        if (UiScreenRect(*base, r) && r.Contains(in.PointerPosition().x, in.PointerPosition().y) && r.w > 0) {
            dragging_ = true;
            dragCentre_ = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
            dragRadius_ = r.w * 0.5f;
        }
    }
    if (dragging_ && (!in.PointerHeld() || !base || !base->ActiveInHierarchy())) dragging_ = false;
    if (dragging_) {
        Vec2 v = (in.PointerPosition() - dragCentre_) * (1.0f / dragRadius_);
        const float len = std::sqrt(v.x * v.x + v.y * v.y);
        if (len > 1.0f) v = v * (1.0f / len);
        return v;
    }
    // Movement keys, or the gamepad's stick as the window feeds it.
    Vec2 v{in.GetAxis("Horizontal"), in.GetAxis("Vertical")};
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    // Keys giving (1, 1) have length 1.41 and become (0.71, 0.71), so a diagonal is no longer a
    // throw than a straight push.
    if (len > 1.0f) v = v * (1.0f / len);
    const bool keys = in.GetKey(Key::W) || in.GetKey(Key::A) || in.GetKey(Key::S) || in.GetKey(Key::D) ||
                      in.GetKey(Key::Up) || in.GetKey(Key::Down) || in.GetKey(Key::Left) || in.GetKey(Key::Right);
    // Walking keys get a throw midway between deadZone and runFrom, 0.41 with the defaults, so
    // Update picks walkSpeed. The divisor is the length v has after the clamp; opposite keys
    // cancel to zero, and 1 stands in for it.
    if (keys && in.GetKey(Key::LeftShift)) v = v * (0.5f * (runFrom + deadZone) / (len > 0 ? std::fmin(len, 1.0f) : 1.0f));
    return v;
}

void MovementStick::ShowKnob(Vec2 throwVec) {
    GameObject* k = knob.Get();
    GameObject* base = stickBase.Get();
    if (!k || !base) return;
    RectTransform* kr = k->GetComponent<RectTransform>();
    RectTransform* br = base->GetComponent<RectTransform>();
    if (!kr || !br) return;
    const Vec2 half = br->Size() * 0.5f;
    // A full throw puts the knob's anchor half the base's size from the centre: on a base 200
    // wide, x = 0.5 gives 50.
    const Vec2 at{throwVec.x * half.x, throwVec.y * half.y};
    if (kr->AnchoredPosition() != at) kr->SetAnchoredPosition(at);
}

void MovementStick::Update() {
    const Vec2 v = ReadThrow();
    ShowKnob(v);
    const float throwLen = std::sqrt(v.x * v.x + v.y * v.y);
    direction = v;

    GameObject* who = person.Get();
    if (!who || !who->ActiveInHierarchy()) {
        speed = 0;
        return;
    }
    const float dt = Time().DeltaTime();
    if (throwLen < deadZone || dt <= 0.0f) {
        speed = 0;
        return;
    }
    const bool run = throwLen >= runFrom;
    speed = run ? runSpeed : walkSpeed;

    // The stick's up is the way the camera looks, flattened onto the ground.
    Vec3 forward = Vec3::Forward(), right = Vec3::Right();
    if (Camera* cam = Camera::Main(GetWorld())) {
        Vec3 f = cam->GetTransform().Forward();
        f.y = 0;
        // A camera looking straight down leaves almost nothing to normalize, so the world axes
        // stay in use.
        if (Dot(f, f) > 1e-6f) {
            forward = Normalize(f);
            right = {forward.z, 0.0f, -forward.x};
        }
    }
    const Vec3 way = Normalize(forward * v.y + right * v.x);

    Transform& t = who->GetTransform();
    const Vec3 from = t.Position();
    const Vec3 to = StepOver(*who, from, from + way * (speed * dt));
    if (to != from) t.SetPosition(to);

    const Quat facing = Quat::LookRotation(way);
    const float angle = Angle(t.Rotation(), facing);
    if (angle > 0.01f) {
        // At 720 degrees a second a 0.02 s frame turns 14.4 degrees; facing 90 degrees away, that
        // is a Slerp fraction of 0.16. A turn that would overshoot lands on the facing instead.
        const float turn = turnSpeed * dt;
        t.SetRotation(turn >= angle ? facing : Slerp(t.Rotation(), facing, turn / angle));
    }
}

Vec3 MovementStick::StepOver(GameObject& who, Vec3 from, Vec3 to) {
    (void)who;
    // Over a navigation mesh: stop at its edges, sliding along them, and stand on it.
    if (NavSystem* nav = NavSystem::Of(GetWorld()))
        if (const NavMesh* mesh = nav->Mesh()) {
            NavRaycastHit hit = mesh->Raycast(from, to);
            if (hit.hit) {
                const Vec3 rest = to - hit.point;
                // Only the part of the remaining step along the edge is kept: a rest of (1, 0, 1)
                // against the normal (-1, 0, 0) leaves (0, 0, 1).
                const Vec3 slide = rest - hit.normal * Dot(rest, hit.normal);
                // Starting slightly off the edge keeps the second ray from meeting the same edge
                // at once.
                const Vec3 start = hit.point + hit.normal * 0.01f;
                NavRaycastHit again = mesh->Raycast(start, start + slide);
                to = again.hit ? again.point : start + slide;
            }
            // Snapping to the mesh also supplies the height; with no point near, the step is
            // dropped.
            if (std::optional<Vec3> on = mesh->NearestPoint(to)) return *on;
            return from;
        }
    // Otherwise the colliders: walls stop the step, the ground under the feet gives the height.
    const Vec3 way = to - from;
    const float len = Length(way);
    if (len > 0) {
        const Vec3 waist{0.0f, kWaist, 0.0f};
        RaycastHit wall;
        // The probe reaches bodyRadius past the step's end, so a 0.11 step looks 0.56 ahead. A
        // wall there refuses the whole step, without sliding.
        if (Linecast(GetWorld(), from + waist, to + waist + way * (bodyRadius / len), wall, LayerMask::kDefault, false))
            return from;
    }
    RaycastHit ground;
    // With no ground within the probe the height stays as it was.
    if (Linecast(GetWorld(), to + Vec3{0.0f, kGroundProbe, 0.0f}, to - Vec3{0.0f, kGroundProbe, 0.0f}, ground,
                 LayerMask::kEverything, false))
        to.y = ground.point.y;
    return to;
}

VELMORA_REGISTER_COMPONENT(MovementStick)

} // namespace game
