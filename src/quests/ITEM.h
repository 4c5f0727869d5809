#pragma once
// A named item with a type and a start position, the record SortedItems orders.
#include <cstdint>
#include <string>

namespace game {

struct ITEM {
    std::string itemName;
    std::string itemType;
    int32_t startPos = 0; // sort key, lowest first
};

} // namespace game
