#pragma once
// The feedback mail: opens the mail composer addressed to the recipient, the
// subject naming the product and the body carrying the package and version,
// through the URL opener (a percent-encoded mailto address).
#include <string_view>

#include "platform/services/url_opener.h"

namespace platform {

class EmailComposer {
public:
    explicit EmailComposer(UrlOpener& opener) : opener_(opener) {}

    /// "sendEmail": false (one log line) if the recipient is no plain address or nothing opened.
    bool SendEmail(std::string_view product, std::string_view package, std::string_view version,
                   std::string_view recipient);

private:
    UrlOpener& opener_;
};

} // namespace platform
