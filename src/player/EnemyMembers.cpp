/*
 * Resolves the enemy types and their members by name on first use and keeps the results in one
 * static that the functions below share. Callers fetch a component with ShooterOf or AnimalOf and
 * pass it to the matching function, because the field descriptors are applied to it without a
 * check of its type. Each field access tests the field's kind first, since the typed reference
 * must match what is stored.
 */
#include "player/EnemyMembers.h"

#include <variant>

#include "platform/reflect/type_registry.h"

namespace game::enemy_members {

using namespace platform;

namespace {

// A null entry means that the type or member was not found.
struct Members {
    const ComponentType* shooter = nullptr;
    const ComponentType* animal = nullptr;
    const FieldInfo* shooterLives = nullptr;
    const FieldInfo* helper = nullptr;
    const MethodInfo* applyDamage = nullptr;
    const FieldInfo* animalLives = nullptr;
    StaticInfo* playerHit = nullptr;
};

// Types register from static initialisers, before any world runs, so one look-up holds.
const Members& Get() {
    // Runs once: a name missing at the first call stays null for the rest of the run, so nothing
    // may call in before registration is complete.
    static const Members m = [] {
        Members r;
        r.shooter = FindComponentType("Shooter");
        r.animal = FindComponentType("AnimalController");
        if (r.shooter) {
            r.shooterLives = FindField(*r.shooter, "lives");
            r.helper = FindField(*r.shooter, "amIPlayerHelper");
            r.applyDamage = FindMethod(*r.shooter, "ApplyDamage");
        }
        if (r.animal) r.animalLives = FindField(*r.animal, "lives");
        // Looked up by its full dotted name, so it does not depend on the Shooter type having been
        // found.
        r.playerHit = FindStatic("Shooter.isPlayerHitted");
        return r;
    }();
    return m;
}

// Subtracts in the field's own type and sets no floor, so lives can drop below zero. For an
// integer field the fraction of the amount is cut off first: 7.9 takes away 7.
bool LowerNumber(Component& c, const FieldInfo* f, float amount) {
    if (!f || f->isArray) return false;
    if (f->kind == FieldKind::Float) {
        f->Ref<float>(c) -= amount;
        return true;
    }
    if (f->kind == FieldKind::Int) {
        f->Ref<int32_t>(c) -= static_cast<int32_t>(amount);
        return true;
    }
    return false;
}

} // namespace

Component* ShooterOf(const GameObject& o) { return Get().shooter ? o.GetComponent(*Get().shooter) : nullptr; }
Component* AnimalOf(const GameObject& o) { return Get().animal ? o.GetComponent(*Get().animal) : nullptr; }

bool LowerShooterLives(Component& shooter, float amount) { return LowerNumber(shooter, Get().shooterLives, amount); }
bool LowerAnimalLives(Component& animal, int amount) {
    return LowerNumber(animal, Get().animalLives, static_cast<float>(amount));
}

float ShooterLives(const Component& shooter) {
    const FieldInfo* f = Get().shooterLives;
    if (!f || f->isArray) return 0;
    if (f->kind == FieldKind::Float) return f->Ref<float>(shooter);
    if (f->kind == FieldKind::Int) return static_cast<float>(f->Ref<int32_t>(shooter));
    return 0;
}

bool IsPlayerHelper(const Component& shooter) {
    const FieldInfo* f = Get().helper;
    // A field of another kind, or an array, reads as false rather than being reinterpreted as a
    // bool.
    return f && f->kind == FieldKind::Bool && !f->isArray && f->Ref<bool>(shooter);
}

bool ApplyDamage(Component& shooter, float dam) {
    const MethodInfo* m = Get().applyDamage;
    if (!m || !m->call) return false;
    m->call(shooter, Value(dam));
    return true;
}

bool PlayerIsHit() {
    StaticInfo* s = Get().playerHit;
    // The address is untyped, so the kind has to be confirmed before the cast.
    return s && s->kind == FieldKind::Bool && s->address && *static_cast<const bool*>(s->address);
}

} // namespace game::enemy_members
