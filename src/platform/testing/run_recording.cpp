/*
 * Turns a run into a text file and back, and replays it against the state hashes taken while it
 * ran. RunRecorder collects a feed before each frame and a hash after some of them, and
 * WriteRecording saves the result; ReadRecording rebuilds the same Recording for RunReplay to step
 * through. A frame line is a difference from the frame before, so writer and reader must start
 * from the same defaults and apply the same Carried() step, or every later frame shifts. Header
 * fields have a fixed order, and the reader stops at the first line that doesn't fit.
 */
#include "platform/testing/run_recording.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/world.h"
#include "platform/testing/state_hash.h"

namespace platform {
namespace {

constexpr const char* kMagic = "velmora-recording 1";
// Width of the key bitsets. It must stay below 64: the sets travel as one unsigned long long, and
// ParseFrame shifts by this amount.
constexpr size_t kKeys = static_cast<size_t>(Key::Count);
// Far more than a day of play: a count above it is a damaged file, not a run.
constexpr unsigned long long kMaxFrames = 60ull * 60 * 60 * 24;
constexpr unsigned long long kMaxStoreEntries = 100000;

// Keeps any text on one line and free of raw tabs, because lines end fields and a tab splits store
// entries. The backslash is doubled so that a literal backslash followed by 'n' doesn't come back
// as a line break.
std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// Inverse of Escaped(). On false, `out` holds only the part decoded so far.
bool Unescaped(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // Steps onto the letter after the backslash; a backslash that ends the text has none, so
        // the text is refused.
        if (++i >= s.size()) return false;
        switch (s[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        default: return false;
        }
    }
    return true;
}

// Hexadecimal form loses no bits, so strtof gives back the very same float: 3.0f is written as
// 0x1.8p+1. Rounded decimals could make a replay drift from its recording.
std::string Hex(float f) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%a", static_cast<double>(f));
    return buf;
}

// The feed a frame starts from before its driver writes anything: the last one, edges cleared.
InputFeed Carried(const InputFeed& f) {
    InputFeed c = f;
    c.pointerDown = c.pointerUp = false;
    c.down.reset();
    c.up.reset();
    c.mouseDelta = {};
    c.scroll = 0;
    return c;
}

// Writes just the fields that differ from `base`, which must be the Carried() form of the previous
// feed, since ParseFrame fills omitted fields from that. A frame with no differences becomes ".".
std::string FrameLine(const RecordedFrame& f, const InputFeed& base, float lastSeconds) {
    std::string s;
    auto add = [&s](const std::string& part) { s += s.empty() ? part : " " + part; };
    if (f.seconds != lastSeconds) add("t " + Hex(f.seconds));
    const InputFeed& in = f.feed;
    if (!(in.pointer == base.pointer)) add("p " + Hex(in.pointer.x) + " " + Hex(in.pointer.y));
    // The three pointer flags go out together even if one changed: a press that is also held reads
    // "b 110".
    if (in.pointerDown != base.pointerDown || in.pointerHeld != base.pointerHeld || in.pointerUp != base.pointerUp)
        add(std::string("b ") + (in.pointerDown ? '1' : '0') + (in.pointerHeld ? '1' : '0') + (in.pointerUp ? '1' : '0'));
    // Writes a key set as one hexadecimal number, bit i for key i: keys 0 and 2 held give "kh 5".
    // Letting go of the last held key gives "kh 0", since leaving the field out would mean
    // unchanged.
    auto bits = [&](const char* name, const auto& now, const auto& was) {
        if (now == was) return;
        char buf[40];
        std::snprintf(buf, sizeof buf, "%s %llx", name, static_cast<unsigned long long>(now.to_ullong()));
        add(buf);
    };
    bits("kd", in.down, base.down);
    bits("kh", in.held, base.held);
    bits("ku", in.up, base.up);
    if (!(in.mouseDelta == base.mouseDelta)) add("m " + Hex(in.mouseDelta.x) + " " + Hex(in.mouseDelta.y));
    if (in.scroll != base.scroll) add("w " + Hex(in.scroll));
    if (!(in.stick == base.stick)) add("s " + Hex(in.stick.x) + " " + Hex(in.stick.y));
    if (!(in.screen == base.screen)) add("z " + Hex(in.screen.x) + " " + Hex(in.screen.y));
    return s.empty() ? "." : s;
}

// Takes one space-separated token and requires strtof to use all of it, so "1.5x" fails instead of
// being read as 1.5.
bool Float(std::istringstream& in, float& out) {
    std::string t;
    if (!(in >> t)) return false;
    char* end = nullptr;
    out = std::strtof(t.c_str(), &end);
    return *end == '\0';
}

// Overwrites only the fields the line names, so the caller must fill `f` with the carried feed and
// last length first. On false, `why` is set and `f` may be partly changed.
bool ParseFrame(const std::string& line, RecordedFrame& f, std::string& why) {
    if (line == ".") return true;
    std::istringstream in(line);
    std::string tag;
    while (in >> tag) {
        bool ok = true;
        // Written as two positive comparisons so that NaN, which strtof accepts, fails as well.
        if (tag == "t") ok = Float(in, f.seconds) && f.seconds >= 0 && f.seconds <= 1;
        else if (tag == "p") ok = Float(in, f.feed.pointer.x) && Float(in, f.feed.pointer.y);
        else if (tag == "b") {
            std::string b;
            ok = static_cast<bool>(in >> b) && b.size() == 3 && b.find_first_not_of("01") == std::string::npos;
            if (ok) f.feed.pointerDown = b[0] == '1', f.feed.pointerHeld = b[1] == '1', f.feed.pointerUp = b[2] == '1';
        } else if (tag == "kd" || tag == "kh" || tag == "ku") {
            std::string hex;
            ok = static_cast<bool>(in >> hex);
            char* end = nullptr;
            // When no token was read, `end` stays null; the `ok &&` on the next line keeps it from
            // being dereferenced.
            const unsigned long long v = ok ? std::strtoull(hex.c_str(), &end, 16) : 0;
            // Refuses bits beyond the last key, which the bitset constructor would otherwise drop
            // silently.
            ok = ok && *end == '\0' && (v >> kKeys) == 0;
            auto& set = tag == "kd" ? f.feed.down : tag == "kh" ? f.feed.held : f.feed.up;
            if (ok) set = std::bitset<kKeys>(v);
        } else if (tag == "m") ok = Float(in, f.feed.mouseDelta.x) && Float(in, f.feed.mouseDelta.y);
        else if (tag == "w") ok = Float(in, f.feed.scroll);
        else if (tag == "s") ok = Float(in, f.feed.stick.x) && Float(in, f.feed.stick.y);
        else if (tag == "z") ok = Float(in, f.feed.screen.x) && Float(in, f.feed.screen.y);
        else {
            why = "unknown frame field '" + tag + "'";
            return false;
        }
        if (!ok) {
            why = "frame field '" + tag + "' has a bad value";
            return false;
        }
    }
    return true;
}

// Parses "word N" with N up to `limit`; "frames 120" gives 120. The minus sign is refused by hand
// because strtoull would turn "-1" into the largest value, which the seed's limit lets through.
// Numbers too big for the type come back as that same maximum and fail any smaller limit.
bool Count(const std::string& line, const char* word, unsigned long long limit, unsigned long long& n) {
    const std::string prefix = std::string(word) + " ";
    if (line.rfind(prefix, 0) != 0) return false;
    char* end = nullptr;
    const std::string rest = line.substr(prefix.size());
    n = std::strtoull(rest.c_str(), &end, 10);
    return !rest.empty() && rest[0] != '-' && *end == '\0' && n <= limit;
}

} // namespace

std::string ContentFingerprint(const std::string& assetsRoot) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    const fs::path root(assetsRoot);
    files.push_back(root / "manifest.json");
    for (const char* dir : {"scenes", "templates", "config"}) {
        // A missing folder sets `ec` and ends the loop at once, so it adds no files and raises no
        // exception.
        for (fs::recursive_directory_iterator it(root / dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end()); // the directory's own order is the file system's
    uint64_t h = 0xcbf29ce484222325ull;
    // Mixes in one byte at a time, xor then multiply, so the result depends on byte order and on
    // the order of the files.
    auto fold = [&h](const char* data, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ull;
    };
    bool any = false;
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) continue;
        // Only the path relative to the root is hashed, with forward slashes, so the same content
        // gives the same fingerprint wherever it is installed. Including it makes a rename count
        // as a change.
        const std::string rel = fs::relative(f, root, ec).generic_string();
        fold(rel.data(), rel.size());
        // The final read usually comes up short and fails, yet gcount() still reports its bytes;
        // the loop condition checks both so the tail is hashed.
        char buf[8192];
        while (in.read(buf, sizeof buf) || in.gcount() > 0) fold(buf, static_cast<size_t>(in.gcount()));
        any = true;
    }
    if (!any) return "";
    char out[17];
    std::snprintf(out, sizeof out, "%016" PRIx64, h);
    return out;
}

bool WriteRecording(const Recording& r, const std::string& path, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        if (error) *error = "cannot write '" + path + "'";
        return false;
    }
    const RecordingHeader& h = r.header;
    out << kMagic << "\n";
    out << "build " << Escaped(h.build) << "\n";
    out << "content " << Escaped(h.content) << "\n";
    out << "seed " << h.seed << "\n";
    out << "scene " << Escaped(h.scene) << "\n";
    out << "platform " << (h.platform == PlatformKind::Android ? "android" : "desktop") << "\n";
    out << "hash-every " << h.hashEvery << "\n";
    out << "store " << h.store.size() << "\n";
    for (const auto& [key, value] : h.store) out << Escaped(key) << "\t" << Escaped(value) << "\n";
    out << "frames " << r.frames.size() << "\n";
    // Baseline for the first frame: a default feed and 1/60 s. ReadRecording starts from the same
    // pair, so a first frame of exactly that length needs no "t" field.
    InputFeed last;
    float lastSeconds = 1.0f / 60.0f;
    for (const RecordedFrame& f : r.frames) {
        // Comparing with the carried feed makes one-frame events expire by themselves: after a
        // press frame, a frame that merely keeps holding is ".".
        out << FrameLine(f, Carried(last), lastSeconds) << "\n";
        last = f.feed;
        lastSeconds = f.seconds;
    }
    out << "checks " << r.checks.size() << "\n";
    for (const StateCheck& c : r.checks) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%" PRIu64 " %016" PRIx64, c.frame, c.hash);
        out << buf << "\n";
    }
    out << "end\n";
    // Pushes buffered bytes out before the check below; otherwise a full disk might show only when
    // the stream closes, after success was reported.
    out.flush();
    if (!out) {
        if (error) *error = "could not finish writing '" + path + "'";
        return false;
    }
    return true;
}

bool ReadRecording(const std::string& path, Recording& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read '" + path + "'";
        return false;
    }
    // Drops whatever the caller's object held. A later failure leaves it partly filled, so its
    // contents count only when the result is true.
    out = Recording{};
    size_t lineNo = 0;
    std::string line;
    // Returns false so that callers can write `return fail(...)`. The line number is that of the
    // last line read, also when the file ended too early.
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    auto next = [&]() {
        if (!std::getline(in, line)) return false;
        ++lineNo;
        return true;
    };
    auto field = [&](const char* word, std::string& value) {
        const std::string prefix = std::string(word) + " ";
        if (!next() || line.rfind(prefix, 0) != 0) return false;
        return Unescaped(line.substr(prefix.size()), value);
    };
    // The file is read in binary mode, so a copy converted to CRLF line ends keeps a '\r' here and
    // is refused.
    if (!next() || line != kMagic) return fail("not a recording (it starts with \"velmora-recording 1\")");
    RecordingHeader& h = out.header;
    std::string text;
    if (!field("build", h.build)) return fail("expected 'build VERSION'");
    if (!field("content", h.content)) return fail("expected 'content FINGERPRINT'");
    unsigned long long n = 0;
    if (!next() || !Count(line, "seed", UINT64_MAX, n)) return fail("expected 'seed N'");
    h.seed = n;
    if (!field("scene", h.scene)) return fail("expected 'scene NAME'");
    if (!field("platform", text) || (text != "desktop" && text != "android")) return fail("expected 'platform desktop|android'");
    h.platform = text == "android" ? PlatformKind::Android : PlatformKind::Desktop;
    // Count() checks only the upper bound, so zero needs its own test.
    if (!next() || !Count(line, "hash-every", 1000000, n) || n == 0) return fail("expected 'hash-every N' (N >= 1)");
    h.hashEvery = static_cast<int>(n);
    if (!next() || !Count(line, "store", kMaxStoreEntries, n)) return fail("expected 'store N'");
    for (unsigned long long i = 0; i < n; ++i) {
        if (!next()) return fail("the file ends inside the store entries");
        // The first raw tab is the separator, as tabs inside a key or value were written as an
        // escape.
        const size_t tab = line.find('\t');
        std::string key, value;
        if (tab == std::string::npos || !Unescaped(line.substr(0, tab), key) || !Unescaped(line.substr(tab + 1), value))
            return fail("a store entry is 'KEY<tab>TYPE VALUE'");
        h.store.emplace_back(std::move(key), std::move(value));
    }
    if (!next() || !Count(line, "frames", kMaxFrames, n)) return fail("expected 'frames N'");
    // The count has already passed kMaxFrames, so a damaged number can't ask for more than
    // 5,184,000 frames of memory.
    out.frames.reserve(n);
    InputFeed last;
    float lastSeconds = 1.0f / 60.0f;
    for (unsigned long long i = 0; i < n; ++i) {
        if (!next()) return fail("the file ends after " + std::to_string(i) + " of its frames");
        RecordedFrame f;
        // Starts from the previous frame's result, so fields missing from the line keep their
        // values and edges, mouse movement and scroll return to zero.
        f.feed = Carried(last);
        f.seconds = lastSeconds;
        std::string why;
        if (!ParseFrame(line, f, why)) return fail(why);
        out.frames.push_back(f);
        last = f.feed;
        lastSeconds = f.seconds;
    }
    // Check numbers rise strictly from 0 up to the frame count, so there is at most one more than
    // there are frames: 3 frames allow 0, 1, 2 and 3.
    if (!next() || !Count(line, "checks", out.frames.size() + 1, n)) return fail("expected 'checks N'");
    for (unsigned long long i = 0; i < n; ++i) {
        if (!next()) return fail("the file ends inside the state checks");
        StateCheck c;
        char hex[17] = {};
        unsigned long long frame = 0;
        // Catches text after the hash: sscanf then converts three items rather than two. The
        // length test covers the opposite case, since %16 also accepts fewer digits.
        char extra = 0;
        if (std::sscanf(line.c_str(), "%llu %16[0-9a-f]%c", &frame, hex, &extra) != 2 || std::char_traits<char>::length(hex) != 16 ||
            frame > out.frames.size() || (!out.checks.empty() && frame <= out.checks.back().frame))
            return fail("a state check is 'FRAME HASH' (16 hex digits), in frame order");
        c.frame = frame;
        c.hash = std::strtoull(hex, nullptr, 16);
        out.checks.push_back(c);
    }
    // The closing line proves the file wasn't cut off after its last check.
    if (!next() || line != "end") return fail("expected 'end'");
    return true;
}

RunRecorder::RunRecorder(RecordingHeader header) {
    // AfterFrame divides by this value, and ReadRecording refuses a file with 0.
    if (header.hashEvery < 1) header.hashEvery = 1;
    r_.header = std::move(header);
    r_.frames.reserve(60 * 60);
}

void RunRecorder::BeforeFrame(const InputState& input, float seconds) { r_.frames.push_back({seconds, input.Feed()}); }

void RunRecorder::AfterFrame(const World& world, const Store* store) {
    // BeforeFrame has already added this frame, so the size counts it: with hashEvery 60 the first
    // check is numbered 60.
    const uint64_t n = r_.frames.size();
    if (n % static_cast<uint64_t>(r_.header.hashEvery) == 0) r_.checks.push_back({n, HashWorldState(world, store)});
}

void RunRecorder::Finish(const World& world, const Store* store) {
    const uint64_t n = r_.frames.size();
    // A run of 150 frames with checks at 60 and 120 gains one at 150. The frame test prevents a
    // duplicate, which ReadRecording would refuse, and lets Save be called again without adding a
    // second one.
    if (r_.checks.empty() || r_.checks.back().frame != n) r_.checks.push_back({n, HashWorldState(world, store)});
}

bool RunRecorder::Save(const World& world, const Store* store, const std::string& path, std::string* error) {
    Finish(world, store);
    return WriteRecording(r_, path, error);
}

// Call only while Done() is false, as the index isn't checked. The position moves on in
// AfterFrame, so each call needs its matching one.
float RunReplay::BeforeFrame(InputState& input) {
    const RecordedFrame& f = r_.frames[next_];
    input.ApplyFeed(f.feed);
    return f.seconds;
}

void RunReplay::AfterFrame(const World& world, const Store* store) {
    ++next_;
    // Checks are taken after frames, so their frame numbers start at 1.
    while (check_ < r_.checks.size() && r_.checks[check_].frame < next_) ++check_;
    // Most frames have no check when hashEvery is large; leaving here spares them the cost of
    // hashing the world.
    if (check_ >= r_.checks.size() || r_.checks[check_].frame != next_) return;
    const uint64_t hash = HashWorldState(world, store);
    taken_.push_back({next_, hash});
    // A mismatch doesn't stop the replay: later checks are still compared and counted, but only
    // the first difference is kept, as it lies nearest the cause.
    if (hash == r_.checks[check_].hash)
        ++matched_;
    else if (!diverged_)
        diverged_ = Divergence{next_, r_.checks[check_].hash, hash};
    ++check_;
}

} // namespace platform
