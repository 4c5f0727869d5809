/*
 * Joins the mail's subject and body as plain text and returns the opener's result unchanged; the
 * closing blank line separates the package details from the player's words.
 */
#include "platform/services/email_composer.h"

#include <string>

namespace platform {

bool EmailComposer::SendEmail(std::string_view product, std::string_view package, std::string_view version,
                              std::string_view recipient) {
    const std::string subject = std::string(product) + " feedback";
    const std::string body =
        "Package: " + std::string(package) + "\nVersion: " + std::string(version) + "\n\n";
    return opener_.ComposeMail(recipient, subject, body);
}

} // namespace platform
