/*
 * Awake stamps the real time and Update checks the age before moving, so the bullet expires even
 * when a frame time of 0 holds it still.
 */
#include "enemies/Bullet.h"

#include "platform/core/clock.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

void Bullet::Describe(TypeBuilder<Bullet>& t) { t.Field("startTime", &Bullet::startTime); }

void Bullet::Awake() { startTime = static_cast<float>(Time().RealtimeSinceStartup()); }

void Bullet::Update() {
    if (Time().RealtimeSinceStartup() - startTime >= kRealLifetime) {
        GetWorld().Destroy(&Object());
        return;
    }
    GetTransform().Translate(Vec3::Forward() * (kSpeed * Time().DeltaTime()), Space::Self);
}

VELMORA_REGISTER_COMPONENT(Bullet)

} // namespace game
