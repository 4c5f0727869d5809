#pragma once
// Carries its object along the tween path "camFollow" (200 s a run, looping)
// and keeps it turned towards a target.
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class CamFollowScript : public platform::Component {
public:
    platform::ObjectRef target; // what the object faces

    static void Describe(platform::TypeBuilder<CamFollowScript>& t);

    void Start() override;
    void Update() override;
};

} // namespace game
