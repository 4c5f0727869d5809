#pragma once
// A fixed list of four items, ordered by start position when the component
// starts. It shows nothing; it is kept for the scenes that carry it.
#include <vector>

#include "platform/core/component.h"
#include "quests/ITEM.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class SortedItems : public platform::Component {
public:
    std::vector<ITEM> items; // empty until start

    static void Describe(platform::TypeBuilder<SortedItems>& t);

    void Start() override;

    /// Visits the items in list order; produces no output.
    void LogItems();
};

} // namespace game
