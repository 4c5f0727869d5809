#pragma once
// Puts a menu into the scene from a template before the first frame, where the
// template itself stands. The scene provides Menu as a template reference.
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class MenuInstantiate : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef Menu; // required: the template copied (named "<template>(Clone)")

    static void Describe(platform::TypeBuilder<MenuInstantiate>& t);

    void Start() override;
};

} // namespace game
