#pragma once
// Level markers hit by the player's body or vehicle, told apart by the other
// collider's tag: "waterfail" fails the level (text " "), "levelfinal2"
// completes it, "level3" opens the level's second part (secpartLevel3) and
// removes the marker with its parent.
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

private:
    GameDialogs* Dialogs();
};

} // namespace game
