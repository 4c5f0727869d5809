/*
 * Turns pointer and wheel input into a yaw, an elevation and a radius, then eases the transform
 * towards the placement they give around the target. The angles and the radius carry over from
 * frame to frame, and the described fields double as that state: zoom and obstruction both write
 * to distance. Start takes the first angles from the object's own rotation, so the orbit begins
 * where the camera was looking.
 */
#include "player/CameraOrbit.h"

#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/type_registry.h"
#include "platform/ui/ui_system.h"

namespace game {

using namespace platform;

void CameraOrbit::Describe(TypeBuilder<CameraOrbit>& t) {
    t.Field("target", &CameraOrbit::target)
        .Field("distance", &CameraOrbit::distance)
        .Field("xSpeed", &CameraOrbit::xSpeed)
        .Field("ySpeed", &CameraOrbit::ySpeed)
        .Field("yMinLimit", &CameraOrbit::yMinLimit)
        .Field("yMaxLimit", &CameraOrbit::yMaxLimit)
        .Field("distanceMin", &CameraOrbit::distanceMin)
        .Field("distanceMax", &CameraOrbit::distanceMax)
        .Field("lerpSpeed", &CameraOrbit::lerpSpeed)
        .Field("x", &CameraOrbit::x)
        .Field("y", &CameraOrbit::y)
        .Method("SetTar", &CameraOrbit::SetTar);
}

float CameraOrbit::ClampAngle(float angle, float min, float max) {
    // One turn at most is taken off before the clamp: -370 becomes -10, while -800 becomes -440
    // and ends at min.
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return Clamp(angle, min, max);
}

void CameraOrbit::SetTar(ObjectRef newTarget) {
    // An empty reference is ignored, so the camera keeps the target it has.
    if (newTarget.Get()) target = newTarget;
}

void CameraOrbit::Start() {
    const Vec3 e = GetTransform().EulerAngles();
    x = e.y;
    y = e.x;
    // Physics would otherwise turn the body against the rotation that LateUpdate writes.
    if (Rigidbody* body = Object().GetComponent<Rigidbody>()) body->freezeRotation = true;
}

void CameraOrbit::LateUpdate() {
    GameObject* t = target.Get();
    if (!t) return;
    const InputState& in = Input();
    if (in.PointerDown()) {
        UiSystem* ui = UiSystem::Of(GetWorld());
        // Decided at the press and kept for the whole drag, so a drag begun in the scene goes on
        // turning the camera when it passes over a button.
        dragFromInterface_ = ui && ui->HitTest(in.PointerPosition()) != nullptr;
    }
    if (in.PointerHeld() && !dragFromInterface_) {
        // Yaw grows with the radius and elevation does not: at the default speeds and distance 5,
        // an axis value of 1 turns 12 degrees sideways but 2.4 up or down.
        x += in.GetAxis("Mouse X") * xSpeed * distance * 0.02f;
        y -= in.GetAxis("Mouse Y") * ySpeed * 0.02f;
    }
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    const Quat goalRotation = Quat::Euler({y, x, 0.0f});

    distance = Clamp(distance - 5.0f * in.GetAxis("Mouse ScrollWheel"), distanceMin, distanceMax);

    const Vec3 focus = t->GetTransform().Position();
    Transform& me = GetTransform();
    RaycastHit hit;
    if (Linecast(GetWorld(), focus, me.Position(), hit, LayerMask::kDefault, false)) distance -= hit.distance;

    // Steps back from the focus along the goal's own forward axis, so a camera at the goal looks
    // straight at the target.
    const Vec3 goalPosition = goalRotation * Vec3{0.0f, 0.0f, -distance} + focus;
    const float dt = Time().DeltaTime();
    // Rotation eases at twice the rate of position: with lerpSpeed 2 and a 0.02 s frame the shares
    // are 0.08 and 0.04.
    me.SetRotation(Slerp(me.Rotation(), goalRotation, Clamp01(lerpSpeed * 2.0f * dt)));
    me.SetPosition(Lerp(me.Position(), goalPosition, Clamp01(lerpSpeed * dt)));
}

VELMORA_REGISTER_COMPONENT(CameraOrbit)

} // namespace game
