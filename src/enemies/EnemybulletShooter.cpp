/*
 * Spawns a copy of a template at a muzzle when a key goes down and gives the copy's body a
 * velocity. Start and Update share timetofire: Start stamps it, Update measures the rest from it
 * and moves it on after a shot.
 */
#include "enemies/EnemybulletShooter.h"

#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void EnemybulletShooter::Describe(TypeBuilder<EnemybulletShooter>& t) {
    t.Field("spawner", &EnemybulletShooter::spawner)
        .Field("bullet", &EnemybulletShooter::bullet)
        .Field("timetofire", &EnemybulletShooter::timetofire);
}

// Starting the clock here makes the rest hold for the first shot too: a press 0.3 s after Start
// fires nothing.
void EnemybulletShooter::Start() { timetofire = static_cast<float>(Time().Time()); }

void EnemybulletShooter::Update() {
    if (!Input().GetKeyDown(Key::Return)) return;
    const float now = static_cast<float>(Time().Time());
    if (now - timetofire <= kRest) return;
    GameObject* muzzle = Required(spawner, *this, "spawner");
    GameObject* tpl = Required(bullet, *this, "bullet");
    if (!muzzle || !tpl) return;
    const Transform& m = muzzle->GetTransform();
    if (GameObject* shot = GetWorld().Instantiate(*tpl, m.Position(), m.Rotation())) {
        if (Rigidbody* rb = shot->GetComponent<Rigidbody>())
            rb->SetVelocity(GetTransform().Forward() * kSpeed);
        else
            SetUpFault(*this, "bullet", "has no Rigidbody; the shot does not fly");
    }
    timetofire = now;
}

VELMORA_REGISTER_COMPONENT(EnemybulletShooter)

} // namespace game
