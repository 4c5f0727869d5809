/*
 * Turns a press of the shoot button into one ray shot and carries out its result. Start settles
 * which weapon is held and publishes its name; Fire then reads pacing and range from the table
 * through Current. Fire works in a fixed order: the time gate, the ray, the flash, tracer and
 * sound, then the effect on the object hit, so a miss is still seen and heard. Enemy components
 * are found by type name and called by method name, so renaming either breaks the link without a
 * compile error.
 */
#include "player/Firearm.h"

#include <algorithm>

#include "level/GameDialogs.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/reflect/type_registry.h"
#include "platform/reflect/value.h"
#include "state/GameServices.h"
#include "state/PlayerPref.h"

namespace game {

using namespace platform;

namespace {
constexpr float kFlashSeconds = 0.05f;
constexpr float kTracerSeconds = 0.08f;

// The component of the named type on `o` or the nearest of its parents (a head
// volume is a child of the body that carries the brain).
Component* InSelfOrParents(GameObject& o, std::string_view typeName) {
    const ComponentType* type = FindComponentType(typeName);
    // An unregistered type name gives null, the same answer as a missing component, so callers
    // need one test.
    if (!type) return nullptr;
    for (Transform* t = &o.GetTransform(); t; t = t->Parent())
        if (Component* c = t->Owner().GetComponent(*type)) return c;
    return nullptr;
}

bool IsHead(const GameObject& o) { return o.Name() == "Head" || o.Tag() == "Head"; }
} // namespace

void Firearm::Describe(TypeBuilder<Firearm>& t) {
    t.Field("muzzle", &Firearm::muzzle)
        .Field("muzzleFlash", &Firearm::muzzleFlash)
        .Field("tracer", &Firearm::tracer)
        .Field("shotSound", &Firearm::shotSound)
        .Field("shotClip", &Firearm::shotClip)
        .Field("weaponNumber", &Firearm::weaponNumber)
        .Method("Fire", &Firearm::Fire);
}

// An unknown number falls back to the first row, so the pistol has to stay first in kWeapons.
const Firearm::Weapon& Firearm::WeaponFor(int32_t number) {
    for (const Weapon& w : kWeapons)
        if (w.number == number) return w;
    return kWeapons[0];
}

void Firearm::Start() {
    // The weapon screen's choice, by its game-wide name (levels played without the menus keep the field).
    if (StaticInfo* chosen = FindStatic("weaponselection.weaponselected")) {
        const Value v = GetStaticValue(*chosen);
        // Only an int32_t is taken; a static holding another type leaves the field's number in
        // place.
        if (const int32_t* n = std::get_if<int32_t>(&v)) weaponNumber = *n;
    }
    bool known = std::any_of(kWeapons.begin(), kWeapons.end(), [&](const Weapon& w) { return w.number == weaponNumber; });
    if (!known) SetUpFault(*this, "weaponNumber", "names no weapon of the table (1, 6, 5, 3); the pistol is used");
    PlayerPref::CurrentWeaponName = std::string(Current().name);
    SetActive(muzzleFlash, false);
}

void Firearm::Fire() {
    const double now = Time().Time();
    if (now < nextShot) return;
    const Weapon& w = Current();
    // An M1911 shot at 10.0 s sets nextShot to 10.35; calls before then return early and do not
    // push the time back.
    nextShot = static_cast<float>(now + w.secondsPerShot);

    GameObject* from = muzzle.Get() ? muzzle.Get() : &Object();
    const Vec3 origin = from->GetTransform().Position();
    const Vec3 dir = from->GetTransform().Forward();
    World& world = GetWorld();
    RaycastHit hit;
    const bool hitSomething =
        Raycast(world, RaycastOptions{.origin = origin, .direction = dir, .maxDistance = w.range, .hitTriggers = false}, hit);
    // A miss ends at full range, for the MP5 100 units out.
    const Vec3 end = hitSomething ? hit.point : origin + dir * w.range;

    if (muzzleFlash.Get()) {
        SetActive(muzzleFlash, true);
        // Stopping a hide that is still pending gives this flash its full time.
        StopRoutine("HideFlash");
        StartRoutine(HideFlash(), "HideFlash");
    }
    if (GameObject* line = tracer.Get()) {
        const Vec3 along = end - origin;
        // The tracer is centred on the shot and its z scale becomes the length: a 40 unit shot
        // puts it 20 units out with z scale 40. To span the shot exactly, the template must be one
        // unit long in z around its origin.
        if (GameObject* t = world.Instantiate(*line, origin + along * 0.5f, Quat::LookRotation(along))) {
            const Vec3 s = t->GetTransform().LocalScale();
            t->GetTransform().SetLocalScale({s.x, s.y, Length(along)});
            world.Destroy(t, kTracerSeconds);
        }
    }
    if (AudioSource* sound = shotSound.Get()) sound->PlayOneShot(shotClip);

    if (!hitSomething || !hit.object) return;
    GameObject& target = *hit.object;
    switch (target.Layer()) {
    case kEnemyLayer:
        if (Component* brain = InSelfOrParents(target, "Shooter")) {
            CallMethod(*brain, "ApplyDamage", Value(kDamage));
            // The head shot counts on top of the damage, and only when a Shooter was found.
            if (IsHead(target))
                if (GameObject* gp = world.Find("GP_Manager")) SendMessage(*gp, "HeadShot");
        }
        break;
    case kWinLayer:
    case kLoseLayer: {
        GameObject* camera = world.FindWithTag("MainCamera2");
        GameDialogs* dialogs = camera ? camera->GetComponent<GameDialogs>() : nullptr;
        if (!dialogs) {
            SetUpFault(*this, "MainCamera2", "no object tagged 'MainCamera2' carries GameDialogs; the shot ends nothing");
            break;
        }
        if (target.Layer() == kWinLayer)
            dialogs->Dia_Success();
        else
            dialogs->Dia_Failed(" ");
        break;
    }
    case kSuicideLayer:
        if (Component* bomber = InSelfOrParents(target, "Suicide")) CallMethod(*bomber, "Attack");
        break;
    default: break;
    }
}

Routine Firearm::HideFlash() {
    co_await WaitSeconds(kFlashSeconds);
    SetActive(muzzleFlash, false);
}

VELMORA_REGISTER_COMPONENT(Firearm)

} // namespace game
