/*
 * Turns a Value into text by switching on the index of the variant alternative it holds. Case
 * numbers therefore follow the order of types in the Value alias, and reordering that list without
 * editing both switches would mislabel values or make std::get throw.
 */
#include "platform/reflect/value.h"

#include <cstdio>

#include "platform/core/game_object.h"

namespace platform {

// Returns string literals, so callers may keep the pointer. The final "?" covers an index with no
// case, such as a valueless variant.
const char* ValueTypeName(const Value& v) {
    switch (v.index()) {
    case 0: return "none";
    case 1: return "bool";
    case 2: return "int";
    case 3: return "float";
    case 4: return "string";
    case 5: return "object";
    case 6: return "vector2";
    case 7: return "vector3";
    case 8: return "colour";
    }
    return "?";
}

std::string ValueToString(const Value& v) {
    char buf[96];
    switch (v.index()) {
    case 0: return "none";
    case 1: return std::get<bool>(v) ? "true" : "false";
    case 2: return std::to_string(std::get<int32_t>(v));
    // %g keeps six significant digits, so 0.5 gives "0.5" and 1234567 gives "1.23457e+06".
    case 3: std::snprintf(buf, sizeof buf, "%g", static_cast<double>(std::get<float>(v))); return buf;
    case 4: return std::get<std::string>(v);
    case 5: {
        GameObject* o = std::get<ObjectRef>(v).Get();
        // An empty reference prints the same "none" as an empty Value.
        return o ? o->Path() : "none";
    }
    case 6: {
        Vec2 p = std::get<Vec2>(v);
        std::snprintf(buf, sizeof buf, "(%g, %g)", double(p.x), double(p.y));
        return buf;
    }
    case 7: {
        Vec3 p = std::get<Vec3>(v);
        std::snprintf(buf, sizeof buf, "(%g, %g, %g)", double(p.x), double(p.y), double(p.z));
        return buf;
    }
    case 8: {
        Color c = std::get<Color>(v);
        std::snprintf(buf, sizeof buf, "(%g, %g, %g, %g)", double(c.r), double(c.g), double(c.b), double(c.a));
        return buf;
    }
    }
    return "?";
}

} // namespace platform
