/*
 * Exercises a list whose items carry their own place in a slot, which the caller passes along with
 * the item. Removal moves the last entry into the gap and updates that entry's slot, so the order
 * of the list is not kept. An item on two lists needs a separate slot for each.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/indexed_list.h"

using namespace platform;

namespace {

struct Item {
    int id = 0;
    ListSlot slot;
};

std::vector<int> Ids(const IndexedList<Item>& list) {
    std::vector<int> ids;
    for (Item* i : list) ids.push_back(i->id);
    return ids;
}

} // namespace

TEST(IndexedList, AddRemoveKeepEveryPlaceTrue) {
    Item items[4] = {{1}, {2}, {3}, {4}};
    IndexedList<Item> list;
    for (Item& i : items) EXPECT_TRUE(list.Add(i, i.slot));
    EXPECT_FALSE(list.Add(items[0], items[0].slot)) << "a second add does nothing";
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3, 4}));

    // The last entry fills the gap, and knows its new place.
    EXPECT_TRUE(list.Remove(items[1], items[1].slot));
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 4, 3}));
    EXPECT_FALSE(items[1].slot.Listed());
    // Checks both directions: the index a slot holds must lead back to the same item.
    for (const Item& i : items) {
        if (i.slot.Listed()) {
            EXPECT_EQ(list[size_t(i.slot.Index())], &i);
        }
    }
    EXPECT_FALSE(list.Remove(items[1], items[1].slot)) << "not listed any more";

    // Removing the last one, then the rest, in any order.
    EXPECT_TRUE(list.Remove(items[2], items[2].slot));
    EXPECT_TRUE(list.Remove(items[0], items[0].slot));
    EXPECT_EQ(Ids(list), (std::vector<int>{4}));
    // Was at index 1 until the first item left, then moved down.
    EXPECT_EQ(items[3].slot.Index(), 0);
}

TEST(IndexedList, OneItemOnTwoListsAndClear) {
    Item a{1}, b{2};
    ListSlot aOther, bOther;
    IndexedList<Item> first, second;
    first.Add(a, a.slot);
    first.Add(b, b.slot);
    second.Add(b, bOther);
    second.Add(a, aOther);
    // That slot says index 1, where this list holds b, so going by the index alone would remove
    // the wrong item.
    EXPECT_FALSE(first.Remove(a, aOther)) << "a slot of the other list does not remove from this one";
    EXPECT_TRUE(first.Contains(a, a.slot));

    // A copy of a listed item starts off every list.
    Item copy = a;
    EXPECT_FALSE(copy.slot.Listed());

    first.Clear();
    EXPECT_TRUE(first.Empty());
    EXPECT_FALSE(a.slot.Listed());
    EXPECT_FALSE(b.slot.Listed());
    EXPECT_EQ(second.Size(), 2u);
    EXPECT_TRUE(second.Remove(b, bOther));
    // Removing b from the front moved a from 1 to 0, and a's slot for this list followed.
    EXPECT_EQ(aOther.Index(), 0);
}
