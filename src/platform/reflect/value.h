#pragma once
// Values that cross the reflection boundary: method arguments, field and
// game-wide values read or written by scenes, scenarios and the debug overlay.
#include <cstdint>
#include <string>
#include <variant>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {

/// No value, or one argument of a method bound by name (bool, int, float, string or object).
using Value = std::variant<std::monostate, bool, int32_t, float, std::string, ObjectRef, Vec2, Vec3, Color>;

/// Short name of the value's type, for messages ("int", "float", ...).
const char* ValueTypeName(const Value& v);
/// Text form for messages and scenario output.
std::string ValueToString(const Value& v);

} // namespace platform
