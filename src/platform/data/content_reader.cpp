/*
 * Loads a content file into a JSON tree and reads typed values out of its nodes, with range and
 * shape checks. ParseFile goes through ReadContentFile to ParseText, after which the caller hands
 * single nodes to the checking methods. Those share one pattern: a value that fits is written to
 * the output and gives true, while one that doesn't adds a problem under the reader's file name,
 * gives false and leaves the output as it was. A caller can therefore preset defaults and carry on
 * after a failure to collect further problems.
 */
#include "platform/data/content_reader.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// Six significant digits at most, so 0.5 prints as 0.5 but 1234567 as 1.23457e+06. Meant for
// messages, not for values that are read back.
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// Each pair of digits becomes one channel: i runs 1, 3, 5 and, for the long form, 7, so i / 2
// gives channels 0 to 3. "#ff8000" yields 1, 128/255 (about 0.502) and 0, with alpha left at 1. A
// bad digit returns before out is touched.
bool ParseHexColour(std::string_view s, Color& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 1; i + 1 < s.size(); i += 2) {
        const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
}

// before_ takes the length of the list on entry, since the list may already hold problems from
// earlier files.
ContentReader::ContentReader(std::string file, ProblemList& problems)
    : file_(std::move(file)), problems_(problems), before_(problems.size()) {}

bool ContentReader::ParseText(std::string_view text, json::Node& out) {
    return json::Parse(text, file_, out, problems_);
}

bool ReadContentFile(const std::string& path, std::string& out) {
    // Binary mode keeps the bytes as they are on disk, without line-ending translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file sets the fail state on text, not on in, so it still succeeds with an empty
    // string.
    if (in.bad()) return false;
    out = text.str();
    return true;
}

bool ContentReader::ParseFile(const std::string& path, json::Node& out) {
    std::string text;
    if (!ReadContentFile(path, text)) {
        // The problem carries file_, the name given for messages, rather than the path that was
        // opened. Its line stays 0 because no text was read.
        ContentProblem p;
        p.kind = ProblemKind::MissingFile;
        p.file = file_;
        p.detail = "the file cannot be read";
        problems_.push_back(std::move(p));
        return false;
    }
    return ParseText(text, out);
}

// Builds dotted field paths: "a" and "b" give "a.b", and at the top level, where path is empty,
// the key stands alone.
std::string ContentReader::Join(const std::string& path, std::string_view key) {
    if (path.empty()) return std::string(key);
    return path + "." + std::string(key);
}

void ContentReader::Problem(ProblemKind kind, int line, std::string field, std::string detail) {
    ContentProblem p;
    p.kind = kind;
    p.file = file_;
    p.line = line;
    p.field = std::move(field);
    p.detail = std::move(detail);
    problems_.push_back(std::move(p));
}

void ContentReader::Problem(ProblemKind kind, const json::Node& at, std::string field, std::string detail) {
    Problem(kind, at.line, std::move(field), std::move(detail));
}

bool ContentReader::ExpectObject(const json::Node& n, const std::string& field) {
    if (n.type == json::Node::Type::Object) return true;
    Problem(ProblemKind::BadStructure, n, field, std::string("expected an object {...}, got ") + json::TypeName(n));
    return false;
}

void ContentReader::CheckKeys(const json::Node& obj, const std::string& path,
                              std::initializer_list<const char*> allowed) {
    for (const auto& [key, v] : obj.members) {
        // Keys that start with an underscore are accepted without a check, so a file can carry
        // extra entries under such names.
        if (key.empty() || key[0] == '_') continue; // an empty key is reported by the parse
        bool known = false;
        for (const char* a : allowed) known = known || key == a;
        if (known) continue;
        std::string list;
        for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
        // The line reported is that of the key's value. The loop goes on, so each unknown key gets
        // its own problem.
        Problem(ProblemKind::UnknownField, v, Join(path, key), "not a known key (known: " + list + ")");
    }
}

bool ContentReader::Text(const json::Node& v, const std::string& field, std::string& out, bool allowEmpty) {
    if (v.type != json::Node::Type::String) {
        Problem(ProblemKind::WrongValueType, v, field, std::string("expected a string, got ") + json::TypeName(v));
        return false;
    }
    if (!allowEmpty && v.text.empty()) {
        Problem(ProblemKind::WrongValueType, v, field, "must not be empty");
        return false;
    }
    out = v.text;
    return true;
}

bool ContentReader::Bool(const json::Node& v, const std::string& field, bool& out) {
    if (v.type != json::Node::Type::Bool) {
        Problem(ProblemKind::WrongValueType, v, field, std::string("expected true or false, got ") + json::TypeName(v));
        return false;
    }
    out = v.boolean;
    return true;
}

bool ContentReader::Number(const json::Node& v, const std::string& field, double min, double max, double& out) {
    if (!v.IsNumber() || !std::isfinite(v.number)) {
        Problem(ProblemKind::WrongValueType, v, field, std::string("expected a number, got ") + json::TypeName(v));
        return false;
    }
    // Both ends of the range are accepted.
    if (!(v.number >= min && v.number <= max)) {
        Problem(ProblemKind::WrongValueType, v, field,
                "must lie between " + Num(min) + " and " + Num(max) + " (got " + Num(v.number) + ")");
        return false;
    }
    out = v.number;
    return true;
}

// The range is checked in double precision and the value narrowed afterwards, so the stored float
// may be rounded slightly.
bool ContentReader::Number(const json::Node& v, const std::string& field, double min, double max, float& out) {
    double d = 0;
    if (!Number(v, field, min, max, d)) return false;
    out = static_cast<float>(d);
    return true;
}

// Goes by the node's type, not its value: 2.5 is refused with "got number 2.5". Limits are
// compared as 64-bit integers, so large values aren't rounded as they would be in a double.
bool ContentReader::Integer(const json::Node& v, const std::string& field, int64_t min, int64_t max, int64_t& out) {
    if (v.type != json::Node::Type::Int) {
        Problem(ProblemKind::WrongValueType, v, field,
                std::string("expected a whole number, got ") +
                    (v.IsNumber() ? "number " + Num(v.number) : std::string(json::TypeName(v))));
        return false;
    }
    if (v.integer < min || v.integer > max) {
        Problem(ProblemKind::WrongValueType, v, field,
                "must lie between " + std::to_string(min) + " and " + std::to_string(max) + " (got " +
                    std::to_string(v.integer) + ")");
        return false;
    }
    out = v.integer;
    return true;
}

bool ContentReader::Colour(const json::Node& v, const std::string& field, Color& out) {
    if (v.type == json::Node::Type::String) {
        if (ParseHexColour(v.text, out)) return true;
    } else if (v.type == json::Node::Type::Array && (v.items.size() == 3 || v.items.size() == 4)) {
        // Filled completely before out is set, so a bad third element can't leave half a colour
        // behind. Alpha stays 1 when only three numbers are given.
        float c[4] = {1, 1, 1, 1};
        bool ok = true;
        for (size_t i = 0; i < v.items.size() && ok; ++i) {
            const json::Node& n = v.items[i];
            // Tested after narrowing, because 1e300 is finite as a double but not as a float.
            // There is no range limit here, so channels above 1 or below 0 pass.
            ok = n.IsNumber() && std::isfinite(static_cast<float>(n.number));
            if (ok) c[i] = static_cast<float>(n.number);
        }
        if (ok) {
            out = Color(c[0], c[1], c[2], c[3]);
            return true;
        }
    }
    // Bad hex strings, wrong array lengths, unfit elements and other types all end up here, so a
    // faulty colour gives exactly one problem.
    Problem(ProblemKind::WrongValueType, v, field,
            "expected a colour [r, g, b], [r, g, b, a] or \"#rrggbb\" / \"#rrggbbaa\"");
    return false;
}

} // namespace platform
