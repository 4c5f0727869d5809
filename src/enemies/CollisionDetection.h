#pragma once
// An object that goes 0.8 s after something tagged "Bullet" collides with it.
#include "platform/core/component.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class CollisionDetection : public platform::Component {
public:
    static constexpr float kDelay = 0.8f;
    static void Describe(platform::TypeBuilder<CollisionDetection>& t);
    void OnCollisionEnter(const platform::Collision& collision) override;
};

} // namespace game
