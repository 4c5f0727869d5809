#pragma once
// Removes its object destroyTime seconds after its first frame.
#include "platform/core/component.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class destroyAnimal : public platform::Component {
public:
    float destroyTime = 3;
    static void Describe(platform::TypeBuilder<destroyAnimal>& t);
    void Start() override;
};

} // namespace game
