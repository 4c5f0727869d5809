#pragma once
// Opens web pages and the mail composer through the desktop's opener
// (xdg-open), started directly with an argument vector: no shell ever sees the
// address. Only http, https and mailto addresses that parse as such are opened;
// anything else (file:, javascript:, text with spaces or shell punctuation that is
// no such address) is refused with one log line.
//
// Tests and headless runs give it a launcher that records the argument vector
// instead of starting anything (Recording()).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class UrlOpener {
public:
    /// Starts a program from an argument vector (argv[0] is the program); true if it started.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    /// Starts the desktop opener with posix_spawnp, never through a shell.
    static UrlOpener Desktop();
    /// Records every argument vector in Launched() and starts nothing.
    static UrlOpener Recording();
    explicit UrlOpener(Launcher launcher);

    /// Opens an http, https or mailto address; false (one log line) if refused or not started.
    bool Open(std::string_view url);
    /// Opens the mail composer addressed to `recipient` with the subject and body filled in.
    bool ComposeMail(std::string_view recipient, std::string_view subject, std::string_view body);

    /// Every argument vector handed to the launcher, oldest first.
    const std::vector<std::vector<std::string>>& Launched() const { return launched_; }

    /// Empty when `url` may be opened; otherwise why not.
    static std::string Check(std::string_view url);
    /// Percent-encodes everything but letters, digits and "-._~" (a space is %20, a line break %0D%0A).
    static std::string PercentEncode(std::string_view text);
    /// "mailto:<recipient>?subject=...&body=..." with both fields percent-encoded.
    static std::string MailtoUrl(std::string_view recipient, std::string_view subject, std::string_view body);
    /// Starts argv[0] with posix_spawnp; children are reaped on later calls. False (one log line)
    /// if it could not be started.
    static bool Spawn(const std::vector<std::string>& argv);

private:
    Launcher launcher_;
    std::vector<std::vector<std::string>> launched_;
};

} // namespace platform
