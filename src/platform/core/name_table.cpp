/*
 * Maps each distinct string to a small number and back. An id is the string's index in texts, and
 * entries are not removed, so ids stay valid. Index 0 holds the empty string, which makes the
 * first interned name 1.
 */
#include "platform/core/name_table.h"

#include <deque>
#include <unordered_map>

namespace platform {
namespace {

struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Table {
    std::deque<std::string> texts{std::string()}; // deque: texts never move
    std::unordered_map<std::string_view, NameId, Hash, std::equal_to<>> ids;
};

Table& T() {
    static Table t;
    return t;
}

} // namespace

NameId InternName(std::string_view s) {
    if (s.empty()) return kNoName;
    Table& t = T();
    auto it = t.ids.find(s);
    if (it != t.ids.end()) return it->second;
    NameId id = static_cast<NameId>(t.texts.size());
    // Store the text first: the map key must view this lasting copy, not the caller's buffer.
    const std::string& stored = t.texts.emplace_back(s);
    t.ids.emplace(std::string_view(stored), id);
    return id;
}

NameId FindName(std::string_view s) {
    if (s.empty()) return kNoName;
    Table& t = T();
    auto it = t.ids.find(s);
    return it == t.ids.end() ? kNoName : it->second;
}

const std::string& NameText(NameId id) {
    Table& t = T();
    return id < t.texts.size() ? t.texts[id] : t.texts[0];
}

} // namespace platform
