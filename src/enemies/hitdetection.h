#pragma once
// Level markers hit by the player's body or vehicle, told apart by the other
// collider's tag: "waterfail" fails the level (text " "), "levelfinal2"
// completes it, "level3" opens the level's second part (secpartLevel3) and
// removes the marker with its parent.
//
// The player's body is moved by its transform, not by a rigid body, so it never
// makes a solid contact with a static marker: markers are trigger volumes, and
// entering one acts as a collision with it does (a vehicle's body, which is
// simulated, may still hit a solid marker).
//
// The scene provides an object tagged "MainCamera2" carrying GameDialogs.
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class GameDialogs;

class hitdetection : public platform::Component {
public:
    platform::ObjectRef secpartLevel3;

    static void Describe(platform::TypeBuilder<hitdetection>& t);

    void OnCollisionEnter(const platform::Collision& collision) override;
    void OnTriggerEnter(platform::Collider& other) override;

private:
    void Hit(platform::GameObject& other);
    GameDialogs* Dialogs();
};

} // namespace game
