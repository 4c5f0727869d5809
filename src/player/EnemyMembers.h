#pragma once
// The enemies' members the player's side acts on, reached by name through
// reflection so the player's code does not depend on the enemy classes: the
// attacker's lives, its ally flag and ApplyDamage, the animal's lives, and the
// attackers' game-wide flag that one of them is hitting the player.
//
// Names are looked up once; a type or member that is not registered reads as
// absent (the calls below then do nothing and say false).
#include "platform/core/game_object.h"

namespace game::enemy_members {

/// The object's attacker component (registered as "Shooter"), or nullptr.
platform::Component* ShooterOf(const platform::GameObject& o);
/// The object's animal component (registered as "AnimalController"), or nullptr.
platform::Component* AnimalOf(const platform::GameObject& o);

/// Lowers the attacker's float `lives` by `amount`; false when there is no such field.
bool LowerShooterLives(platform::Component& shooter, float amount);
/// Lowers the animal's integer (or float) `lives` by `amount`; false when there is none.
bool LowerAnimalLives(platform::Component& animal, int amount);
/// The attacker's `lives` (0 when it has none).
float ShooterLives(const platform::Component& shooter);
/// The attacker's `amIPlayerHelper` (false when it has none).
bool IsPlayerHelper(const platform::Component& shooter);
/// Calls the attacker's ApplyDamage(dam) by name; false when it has none.
bool ApplyDamage(platform::Component& shooter, float dam);
/// The game-wide `Shooter.isPlayerHitted` (false until the attackers register it).
bool PlayerIsHit();

} // namespace game::enemy_members
