#pragma once
// TweenPath: a named path placed in a scene. While enabled it defines its
// points as a path of the world's tween system, so move requests can follow it
// by name (MoveArgs::path). The points are world positions, in order.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

template <class T> class TypeBuilder;

class TweenPath : public Component {
public:
    std::string pathName;     // the name move requests use; required
    std::vector<Vec3> nodes;  // world positions, at least two

    static void Describe(TypeBuilder<TweenPath>& t);

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace platform
