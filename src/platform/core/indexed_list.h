#pragma once
// IndexedList: the list of components a system walks every frame, where each
// component knows its own place, so adding and removing cost O(1) and walking
// is a plain array. Removal moves the last entry into the gap: the order is not
// kept (systems whose order matters sort their own copy).
//
// The component holds a ListSlot (one per list it can be on); copies of a
// component (a template instantiated) start off every list.
//
//   class Agent : public Component { ... ListSlot navSlot; };
//   IndexedList<Agent> agents_;
//   agents_.Add(a, a.navSlot);      // OnEnable; a second Add does nothing
//   agents_.Remove(a, a.navSlot);   // OnDisable; false if it was not listed here
//   for (Agent* a : agents_) ...
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

/// A component's place in one IndexedList.
class ListSlot {
public:
    ListSlot() = default;
    ListSlot(const ListSlot&) {}
    ListSlot& operator=(const ListSlot&) { return *this; }
    bool Listed() const { return index_ >= 0; }
    /// The place in its list, or -1.
    int32_t Index() const { return index_; }

private:
    template <class T>
    friend class IndexedList;
    int32_t index_ = -1;
};

template <class T>
class IndexedList {
public:
    /// Appends `item`, whose place is kept in `slot`; false (and nothing changes) if
    /// the slot is already listed.
    bool Add(T& item, ListSlot& slot) {
        if (slot.Listed()) return false;
        slot.index_ = static_cast<int32_t>(items_.size());
        items_.push_back(&item);
        slots_.push_back(&slot);
        return true;
    }
    /// Takes `item` out (the last entry fills its place); false if it is not on this list.
    bool Remove(T& item, ListSlot& slot) {
        const int32_t i = slot.index_;
        if (i < 0 || static_cast<size_t>(i) >= items_.size() || items_[size_t(i)] != &item) return false;
        assert(slots_[size_t(i)] == &slot && "IndexedList: removed with another slot than it was added with");
        items_[size_t(i)] = items_.back();
        slots_[size_t(i)] = slots_.back();
        slots_[size_t(i)]->index_ = i;
        items_.pop_back();
        slots_.pop_back();
        slot.index_ = -1;
        return true;
    }
    bool Contains(const T& item, const ListSlot& slot) const {
        const int32_t i = slot.index_;
        return i >= 0 && static_cast<size_t>(i) < items_.size() && items_[size_t(i)] == &item;
    }
    /// Takes every item off (their slots read as unlisted).
    void Clear() {
        for (ListSlot* s : slots_) s->index_ = -1;
        items_.clear();
        slots_.clear();
    }
    void Reserve(size_t n) {
        items_.reserve(n);
        slots_.reserve(n);
    }

    std::span<T* const> Items() const { return items_; }
    size_t Size() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    T* operator[](size_t i) const { return items_[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T*> items_;
    std::vector<ListSlot*> slots_;
};

} // namespace platform
