/*
 * Fills a small list on start and puts it in ascending startPos order.
 */
#include "quests/SortedItems.h"

#include <algorithm>

#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

void SortedItems::Describe(TypeBuilder<SortedItems>& t) { t.Method("LogItems", &SortedItems::LogItems); }

void SortedItems::Start() {
    // Appends to whatever the list already holds.
    items.push_back({"ITEM64", "ITEMTYPE4", 4});
    items.push_back({"ITEM75", "ITEMTYPE1", 2});
    items.push_back({"ITEM05", "ITEMTYPE1", 5});
    items.push_back({"ITEM01", "ITEMTYPE1", 1});
    LogItems();
    // Sorts a copy and then moves it back; the stable sort leaves items with equal startPos in the
    // order they were added.
    std::vector<ITEM> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ITEM& a, const ITEM& b) { return a.startPos < b.startPos; });
    items = std::move(sorted);
    LogItems();
}

void SortedItems::LogItems() {
    // Bound by name; it walks the list and shows nothing.
    for ([[maybe_unused]] const ITEM& item : items) {
    }
}

VELMORA_REGISTER_COMPONENT(SortedItems)

} // namespace game
