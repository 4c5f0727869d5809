#pragma once
// Captures the engine log for one test and keeps stderr quiet while it runs.
#include <string_view>

#include "platform/core/log.h"

namespace testing_support {

class LogCapture {
public:
    LogCapture() { platform::log::Clear(); }
    ~LogCapture() { platform::log::Clear(); }
    bool Contains(std::string_view s) const { return platform::log::Contains(s); }
    size_t Count(std::string_view s) const { return platform::log::Count(s); }
    size_t Lines() const { return platform::log::Captured().size(); }

private:
    platform::log::Quiet quiet_;
};

} // namespace testing_support
