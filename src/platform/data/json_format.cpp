/*
 * Turns a Node tree back into JSON text by trying each container on one line first and breaking it
 * up when that line would be too long. Format starts a Writer at the root; Writer::Value renders a
 * container through AppendFlat, measures the result, and either keeps that text or opens the
 * container and calls itself for the values inside. An array of plain values that has to be broken
 * goes to Filled instead, which packs several to a line. FormatText puts Parse in front of this
 * and goes on to Format only when the parse added no problem.
 */
#include "platform/data/json_format.h"

#include <charconv>
#include <cmath>

#include "platform/data/json_tree.h"

namespace platform::json {
namespace {

void AppendString(std::string& out, const std::string& s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : s) {
        // Where plain char is signed, the bytes of a non-ASCII UTF-8 character are negative;
        // without this cast they would pass the c < 0x20 test and be escaped as control
        // characters.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += ch; // UTF-8 passes through as written
            }
        }
    }
    out += '"';
}

void AppendNumber(std::string& out, const Node& n) {
    char buf[32];
    if (n.type == Node::Type::Int) {
        // Written from `integer` and not from the double copy in `number`, which cannot hold every
        // whole number above 2^53: 9007199254740993 would come out ending in 992.
        const auto r = std::to_chars(buf, buf + sizeof buf, n.integer);
        out.append(buf, r.ptr);
        return;
    }
    // The shortest text that reads back as the same double; a whole value keeps its fraction
    // so it stays a number with one ("2.0", not "2"). The parser never yields inf or NaN.
    const auto r = std::to_chars(buf, buf + sizeof buf, n.number);
    const std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
    out += text;
    // to_chars picks the shorter of the plain and exponent forms: 2.0 arrives as "2" and gains
    // ".0", while 100000.0 arrives as "1e+05" and already reads back as a Float.
    if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

bool IsContainer(const Node& n) { return n.type == Node::Type::Array || n.type == Node::Type::Object; }

void AppendScalar(std::string& out, const Node& n) {
    switch (n.type) {
    case Node::Type::Null: out += "null"; break;
    case Node::Type::Bool: out += n.boolean ? "true" : "false"; break;
    case Node::Type::Int:
    case Node::Type::Float: AppendNumber(out, n); break;
    case Node::Type::String: AppendString(out, n.text); break;
    default: break;
    }
}

// The value on one line ("[1, 2]", {"a": 1}).
void AppendFlat(std::string& out, const Node& n) {
    if (n.type == Node::Type::Array) {
        out += '[';
        for (size_t i = 0; i < n.items.size(); ++i) {
            if (i) out += ", ";
            AppendFlat(out, n.items[i]);
        }
        out += ']';
    } else if (n.type == Node::Type::Object) {
        out += '{';
        for (size_t i = 0; i < n.members.size(); ++i) {
            if (i) out += ", ";
            AppendString(out, n.members[i].first);
            out += ": ";
            AppendFlat(out, n.members[i].second);
        }
        out += '}';
    } else {
        AppendScalar(out, n);
    }
}

class Writer {
public:
    explicit Writer(const FormatStyle& style) : style_(style) {}

    // Writes `n` where the current line already holds `lineUsed` columns; `tail` columns
    // (a comma) follow it on its last line.
    void Value(std::string& out, const Node& n, int depth, size_t lineUsed, size_t tail) {
        if (!IsContainer(n)) {
            AppendScalar(out, n);
            return;
        }
        const bool empty = n.type == Node::Type::Array ? n.items.empty() : n.members.empty();
        // One buffer serves every level of the recursion. That works because its text is copied to
        // `out` or given up before a nested Value call overwrites it.
        flat_.clear();
        AppendFlat(flat_, n);
        // With a width of 100, a 10-column value starting after column 90 fits when nothing
        // follows it, but not before a comma: 90 + 10 + 1 = 101. An empty container stays [] or {}
        // however little room is left, as it has nothing to move to other lines.
        if (empty || lineUsed + flat_.size() + tail <= static_cast<size_t>(style_.width)) {
            out += flat_;
            return;
        }
        const std::string inner(static_cast<size_t>((depth + 1) * style_.indent), ' ');
        const std::string outer(static_cast<size_t>(depth * style_.indent), ' ');
        if (n.type == Node::Type::Array) {
            // A single nested container among the items is enough to give every item its own line.
            bool plain = true;
            for (const Node& item : n.items) plain = plain && !IsContainer(item);
            out += "[\n";
            if (plain) {
                Filled(out, n, inner);
            } else {
                for (size_t i = 0; i < n.items.size(); ++i) {
                    const bool last = i + 1 == n.items.size();
                    out += inner;
                    Value(out, n.items[i], depth + 1, inner.size(), last ? 0 : 1);
                    out += last ? "\n" : ",\n";
                }
            }
            out += outer;
            out += ']';
            return;
        }
        out += "{\n";
        for (size_t i = 0; i < n.members.size(); ++i) {
            const bool last = i + 1 == n.members.size();
            const size_t start = out.size();
            out += inner;
            AppendString(out, n.members[i].first);
            out += ": ";
            // The columns used are measured from what was just appended (indent, quoted key, colon
            // and space), so escapes in the key count at their written length.
            Value(out, n.members[i].second, depth + 1, out.size() - start, last ? 0 : 1);
            out += last ? "\n" : ",\n";
        }
        out += outer;
        out += '}';
    }

private:
    // Plain values filled line by line at `inner`, each line within the width.
    void Filled(std::string& out, const Node& n, const std::string& inner) {
        size_t used = 0;
        for (size_t i = 0; i < n.items.size(); ++i) {
            item_.clear();
            AppendScalar(item_, n.items[i]);
            // The comma belongs to the item before it and must fit on the same line; the last item
            // has none.
            const size_t need = item_.size() + (i + 1 < n.items.size() ? 1 : 0);
            if (used == 0) {
                out += inner;
                used = inner.size();
            } else if (used + 1 + need > static_cast<size_t>(style_.width)) {
                // With a width of 100 and 95 columns used, the item 1.25 needs 5 with its comma,
                // and 95 + 1 + 5 = 101 moves it to a new line. An item wider than the whole line
                // is still written, alone on its line.
                out += '\n';
                out += inner;
                used = inner.size();
            } else {
                out += ' ';
                ++used;
            }
            out += item_;
            if (i + 1 < n.items.size()) out += ',';
            used += need;
        }
        out += '\n';
    }

    // Held by reference, so the style must outlive the Writer; Format's does, as its Writer is a
    // temporary.
    const FormatStyle& style_;
    std::string flat_;
    std::string item_;
};

} // namespace

std::string Format(const Node& root, const FormatStyle& style) {
    std::string out;
    Writer(style).Value(out, root, 0, 0, 0);
    out += '\n';
    return out;
}

bool FormatText(std::string_view text, const std::string& file, std::string& out, ProblemList& problems,
                const FormatStyle& style) {
    Node root;
    // Parse returns true for a tree with a duplicate key, so its result alone is not enough. The
    // count is compared with its earlier value because `problems` may already hold entries from
    // other files.
    const size_t before = problems.size();
    if (!Parse(text, file, root, problems) || problems.size() != before) return false;
    out = Format(root, style);
    return true;
}

} // namespace platform::json
