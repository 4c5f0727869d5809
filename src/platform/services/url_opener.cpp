/*
 * Vets an address, records the argument vector for it and passes that vector to a launcher.
 * ComposeMail builds a mailto address and goes through Open, so Check sees the finished text of
 * mails and web pages alike. Desktop's launcher is Spawn, which looks the program up, collects
 * children that have ended, then starts a new one without waiting for it. The list of running
 * children is shared by the whole process behind one mutex, while the record of launches belongs
 * to each UrlOpener and has no lock.
 */
#include "platform/services/url_opener.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/log.h"

extern char** environ;

namespace platform {
namespace {

// Counted in bytes after percent-encoding. The refusal text in Check spells the number out, so
// change both together.
constexpr size_t kMaxUrl = 2048;
constexpr const char* kOpener = "xdg-open";

// Plain ASCII ranges, so the locale has no say and bytes of 0x80 and above fail.
bool Alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Hex(char c) { return Digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool Unreserved(char c) { return Alpha(c) || Digit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
// Every character a URL may carry literally (unreserved, general and sub delimiters).
bool UrlChar(char c) { return Unreserved(c) || (c != 0 && std::strchr(":/?#[]@!$&'()*+,;=", c) != nullptr); }

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// A host name: dot-separated labels of letters, digits and inner hyphens.
bool HostName(std::string_view h) {
    if (h.empty() || h.size() > 253) return false;
    size_t label = 0;
    for (size_t i = 0; i <= h.size(); ++i) {
        if (i == h.size() || h[i] == '.') {
            // An empty label covers a leading, doubled or trailing dot. It is tested first, so h[i
            // - 1] is never read at i == 0.
            if (label == 0 || h[i - 1] == '-') return false;
            label = 0;
            continue;
        }
        const char c = h[i];
        if (!(Alpha(c) || Digit(c) || c == '-')) return false;
        if (label == 0 && c == '-') return false;
        ++label;
    }
    return true;
}

// The address part of a mailto: local@host, local of letters, digits and ".!#$%&'*+/=?^_`{|}~-" minus
// anything a URL must not carry literally (so ^ ` { | } are refused unless percent-encoded).
bool MailAddress(std::string_view a) {
    const size_t at = a.rfind('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == a.size()) return false;
    for (char c : a.substr(0, at))
        if (!(Unreserved(c) || std::strchr("!$&'*+=%", c))) return false;
    return HostName(a.substr(at + 1));
}

// A copy safe to print on one log line: no control characters, at most 120 bytes.
std::string Printable(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 120)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (s.size() > 120) out += "...";
    return out;
}

std::mutex& ChildrenMutex() {
    static std::mutex m;
    return m;
}
// Hold ChildrenMutex while using this list; Reap takes no lock itself and relies on Spawn having
// done so.
std::vector<pid_t>& Children() {
    static std::vector<pid_t> children;
    return children;
}

// Collects the exit of every opener started earlier that has finished.
void Reap() {
    std::vector<pid_t>& kids = Children();
    for (size_t i = 0; i < kids.size();) {
        int status = 0;
        // WNOHANG gives 0 while the child still runs. Its pid or an error (-1) both mean there is
        // nothing left to wait for, so the entry goes.
        const pid_t r = waitpid(kids[i], &status, WNOHANG);
        if (r == 0) {
            ++i;
            continue;
        }
        // The last entry fills the gap and i stays, so the moved one is examined next: with 10
        // finished, {10, 11, 12} becomes {12, 11} and 12 is looked at again from index 0.
        kids[i] = kids.back();
        kids.pop_back();
    }
}

} // namespace

std::string UrlOpener::Check(std::string_view url) {
    if (url.empty()) return "it is empty";
    if (url.size() > kMaxUrl) return "it is longer than 2048 characters";
    for (size_t i = 0; i < url.size(); ++i) {
        const char c = url[i];
        if (c == '%') {
            // Both digits must lie inside the text: "%4" at the end has i + 2 == size and is
            // refused, "%41" just fits.
            if (i + 2 >= url.size() || !Hex(url[i + 1]) || !Hex(url[i + 2])) return "it has a '%' not followed by two hex digits";
            i += 2;
            continue;
        }
        if (!UrlChar(c)) return "it has characters no address may carry (spaces, quotes, control or shell characters)";
    }
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !Alpha(url[0])) return "it does not start with a scheme";
    const std::string scheme = Lower(url.substr(0, colon));
    const std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        if (rest.substr(0, 2) != "//") return "it has no '//' and host after its scheme";
        const std::string_view tail = rest.substr(2);
        // The authority ends at the first '/', '?' or '#', or at the end of the text. "a.b:8080/x"
        // gives "a.b:8080", then host "a.b" and port "8080".
        const std::string_view authority = tail.substr(0, tail.find_first_of("/?#"));
        // The host or port test below would refuse an '@' too; testing it here gives the log line
        // the real cause.
        if (authority.find('@') != std::string_view::npos) return "it carries a user name before its host";
        const size_t portAt = authority.find(':');
        const std::string_view host = authority.substr(0, portAt);
        if (!HostName(host)) return "its host is not a valid host name";
        if (portAt != std::string_view::npos) {
            const std::string_view port = authority.substr(portAt + 1);
            // Five digits at most keep the sum below 100000, so it cannot overflow. A colon with
            // nothing after it is refused.
            if (port.empty() || port.size() > 5) return "its port is not a number from 1 to 65535";
            long number = 0;
            for (char c : port) {
                if (!Digit(c)) return "its port is not a number from 1 to 65535";
                number = number * 10 + (c - '0');
            }
            if (number < 1 || number > 65535) return "its port is not a number from 1 to 65535";
        }
        return {};
    }
    if (scheme == "mailto") {
        const size_t query = rest.find('?');
        const std::string_view address = rest.substr(0, query);
        if (!MailAddress(address)) return "its recipient is not a plain e-mail address";
        if (rest.find('#') != std::string_view::npos) return "a mail address carries no '#' part";
        if (query == std::string_view::npos) return {};
        // Only a subject and a body, once each: no copies to others (cc, bcc), no attachments,
        // no headers of any other kind.
        bool subject = false, body = false;
        std::string_view fields = rest.substr(query + 1);
        while (true) {
            const size_t amp = fields.find('&');
            const std::string_view field = fields.substr(0, amp);
            // A field without '=' is all name. Names are compared undecoded, so a percent-encoded
            // spelling of "subject" is refused, as is the empty field left by a trailing '&'.
            const std::string name = Lower(field.substr(0, field.find('=')));
            // For an unknown name this refers to body, but the name test below returns before
            // anything is written through it.
            bool& seen = name == "subject" ? subject : body;
            if ((name != "subject" && name != "body") || seen)
                return "a mail carries only one subject and one body (no '" + Printable(name) + "' field)";
            seen = true;
            if (amp == std::string_view::npos) break;
            fields = fields.substr(amp + 1);
        }
        return {};
    }
    return "its scheme '" + Printable(scheme) + "' is not http, https or mailto";
}

std::string UrlOpener::PercentEncode(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Takes an unsigned char because a negative char shifted right would index before kHex. The
    // byte 0xC3 gives "%C3".
    auto escape = [&out](unsigned char c) {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only a lone LF gains a CR, so "a\nb" becomes "a%0D%0Ab" and an existing CR LF stays a
        // single pair.
        if (c == '\n' && (i == 0 || text[i - 1] != '\r')) escape('\r'); // mail line breaks are CR LF
        if (Unreserved(c)) out += c;
        else escape(static_cast<unsigned char>(c));
    }
    return out;
}

// The recipient is inserted as it is, so callers must check it first, as ComposeMail does.
std::string UrlOpener::MailtoUrl(std::string_view recipient, std::string_view subject, std::string_view body) {
    return "mailto:" + std::string(recipient) + "?subject=" + PercentEncode(subject) + "&body=" + PercentEncode(body);
}

namespace {
// Whether `program` can be started: a path to an executable, or an executable in a folder
// of PATH. Asked before spawning, because whether the spawn itself reports a program that
// cannot be started depends on the C library and on emulators.
bool Startable(const std::string& program) {
    if (program.empty()) return false;
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        // An empty PATH entry means the current folder, by long-standing Unix convention.
        if (dir.empty()) dir = ".";
        if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}
} // namespace

bool UrlOpener::Spawn(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    if (!Startable(argv[0])) {
        LOG_WARN("UrlOpener: could not start '%s' (no such program on PATH); nothing opened", argv[0].c_str());
        return false;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // posix_spawnp wants non-const pointers but does not change the strings. They point into argv,
    // which outlives the call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Held until the new pid is stored, so no other thread can reap or reorder the list in
    // between.
    std::lock_guard<std::mutex> lock(ChildrenMutex());
    Reap();
    pid_t pid = 0;
    // The error comes back as the return value, not through errno.
    const int err = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (err != 0) {
        LOG_WARN("UrlOpener: could not start '%s' (%s); nothing opened", argv[0].c_str(), std::strerror(err));
        return false;
    }
    // An opener that has ended stays a zombie until a later Spawn reaps it. True means only that
    // the process started, not that a page appeared.
    Children().push_back(pid);
    return true;
}

UrlOpener UrlOpener::Desktop() { return UrlOpener(&UrlOpener::Spawn); }

UrlOpener UrlOpener::Recording() { return UrlOpener(nullptr); }

UrlOpener::UrlOpener(Launcher launcher) : launcher_(std::move(launcher)) {}

bool UrlOpener::Open(std::string_view url) {
    const std::string why = Check(url);
    if (!why.empty()) {
        LOG_WARN("UrlOpener: refused to open \"%s\": %s; only http, https and mailto addresses are opened",
                 Printable(url).c_str(), why.c_str());
        return false;
    }
    std::vector<std::string> argv{kOpener, std::string(url)};
    // Recorded before launching, so a failed start is listed too, while a refused address is not.
    launched_.push_back(argv);
    // Calling an empty std::function would throw; without a launcher, recording alone counts as
    // success.
    if (!launcher_) return true;
    return launcher_(argv);
}

bool UrlOpener::ComposeMail(std::string_view recipient, std::string_view subject, std::string_view body) {
    // The recipient goes into the address unencoded, so it must be nothing but an address.
    if (!MailAddress(recipient)) {
        LOG_WARN("UrlOpener: refused to compose a mail to \"%s\": not a plain e-mail address; nothing opened",
                 Printable(recipient).c_str());
        return false;
    }
    // The length limit applies to the encoded text: a body of 700 spaces grows to 2100 characters
    // and is refused.
    return Open(MailtoUrl(recipient, subject, body));
}

} // namespace platform
