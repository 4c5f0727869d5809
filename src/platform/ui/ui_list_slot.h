#pragma once
#include <cstdint>

namespace platform {

/// Place of a component in one of the interface system's lists; copies start unregistered.
class UiListSlot {
public:
    UiListSlot() = default;
    UiListSlot(const UiListSlot&) {}
    UiListSlot& operator=(const UiListSlot&) { return *this; }
    bool Registered() const { return index_ >= 0; }

private:
    friend class UiSystem;
    int32_t index_ = -1;
};

} // namespace platform
