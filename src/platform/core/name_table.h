#pragma once
// Interned strings for tags, names and method names.
//
// Look-ups by tag and name compare 32-bit ids, not strings. Interning happens
// when a name is set (object creation, rename, re-tag, registration); finding an
// id for a string that was never interned returns kNoName without growing the
// table, so a look-up by an unknown or empty tag costs one hash and finds nothing.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using NameId = uint32_t;
constexpr NameId kNoName = 0; // the empty string, and "never interned"

/// Id for `s`, interning it if new. The empty string is kNoName.
NameId InternName(std::string_view s);
/// Id for `s` if it was ever interned, else kNoName. Never allocates.
NameId FindName(std::string_view s);
/// The text of an id; "" for kNoName or an unknown id. Stays valid for the whole run.
const std::string& NameText(NameId id);

} // namespace platform
