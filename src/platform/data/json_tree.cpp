/*
 * Builds a Node tree from JSON text while keeping the line of each value. Parse runs nlohmann's
 * event parser over TrackingIterators, which write the reading position into the TreeBuilder that
 * receives the events. The builder keeps a stack of open containers: a finished scalar or closed
 * container goes through Attach into the container on top of the stack, or becomes the root when
 * none is open. Line numbers come from the shared position at the moment an event arrives, so each
 * handler must ask for the line before more text is read.
 */
#include "platform/data/json_tree.h"

#include <iterator>
#include <unordered_set>

#include <nlohmann/json.hpp>

namespace platform::json {

// Scans in file order and returns the first match, so of two equal keys the earlier one wins. The
// pointer refers into `members` and is lost when that vector grows.
const Node* Node::Find(std::string_view key) const {
    for (const auto& [k, v] : members)
        if (k == key) return &v;
    return nullptr;
}

const char* TypeName(const Node& n) {
    switch (n.type) {
    case Node::Type::Null: return "null";
    case Node::Type::Bool: return "true/false";
    case Node::Type::Int: return "whole number";
    case Node::Type::Float: return "number";
    case Node::Type::String: return "string";
    case Node::Type::Array: return "array";
    case Node::Type::Object: return "object";
    }
    return "?";
}

namespace {

// Reads the text one character at a time and leaves where it is in `*cursor`, so the
// handler below knows the line of every token as the parser reports it.
struct TrackingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* p = nullptr;
    // Points at the builder's cursor instead of holding a position, so each copy the parser makes
    // of the iterator moves the same one.
    const char** cursor = nullptr;

    reference operator*() const { return *p; }
    TrackingIterator& operator++() {
        ++p;
        *cursor = p;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const TrackingIterator& o) const { return p == o.p; }
    bool operator!=(const TrackingIterator& o) const { return p != o.p; }
};

// Receives the parser's events; a handler that returns false stops the parse.
class TreeBuilder {
public:
    using json = nlohmann::json;
    static constexpr size_t kMaxDepth = 256;

    TreeBuilder(std::string_view text, const std::string& file, ProblemList& problems)
        : begin_(text.data()), cursor_(text.data()), file_(file), problems_(problems) {}

    bool null() { return Scalar(Node{}); }
    bool boolean(bool v) {
        Node n;
        n.type = Node::Type::Bool;
        n.boolean = v;
        return Scalar(std::move(n));
    }
    // nlohmann sends negative whole numbers here and the others to number_unsigned. `number` is
    // filled as well, so a reader that wants a double need not care which kind was written.
    bool number_integer(json::number_integer_t v) {
        Node n;
        n.type = Node::Type::Int;
        n.integer = v;
        n.number = static_cast<double>(v);
        return Scalar(std::move(n));
    }
    bool number_unsigned(json::number_unsigned_t v) {
        Node n;
        // 9223372036854775807 is the last value kept as Int; one more becomes a Float with
        // `integer` left at 0.
        if (v <= static_cast<json::number_unsigned_t>(INT64_MAX)) {
            n.type = Node::Type::Int;
            n.integer = static_cast<int64_t>(v);
        } else {
            n.type = Node::Type::Float;
        }
        n.number = static_cast<double>(v);
        return Scalar(std::move(n));
    }
    bool number_float(json::number_float_t v, const json::string_t&) {
        Node n;
        n.type = Node::Type::Float;
        n.number = v;
        return Scalar(std::move(n));
    }
    bool string(json::string_t& v) {
        Node n;
        n.type = Node::Type::String;
        n.text = std::move(v);
        return Scalar(std::move(n));
    }
    // The parser's interface requires this handler, though JSON text has no binary values.
    bool binary(json::binary_t&) { return Scalar(Node{}); }
    bool start_object(std::size_t) { return Open(Node::Type::Object); }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Node::Type::Array); }
    bool end_array() { return Close(); }
    // A faulty key is reported but the parse goes on, so later faults in the file are found too,
    // and the member stays in the tree under that key.
    bool key(json::string_t& k) {
        Frame& f = stack_.back();
        if (k.empty()) {
            // Nothing reads a key without a name: a renamed-away "components" would vanish unseen.
            ContentProblem p;
            p.kind = ProblemKind::BadStructure;
            p.file = file_;
            p.line = Line();
            p.detail = "an empty key \"\"";
            problems_.push_back(std::move(p));
        } else if (Seen(f, k)) {
            ContentProblem p;
            p.kind = ProblemKind::BadStructure;
            p.file = file_;
            p.line = Line();
            p.field = k;
            p.detail = "key '" + k + "' appears twice in one object";
            problems_.push_back(std::move(p));
        }
        // Waits in the frame until Attach pairs it with its value. A nested container brings its
        // own frame, so its keys do not overwrite this one.
        f.key = std::move(k);
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        ContentProblem p;
        p.kind = ProblemKind::MalformedJson;
        p.file = file_;
        // `position` counts characters read, the offending one included.
        const char* at = begin_ + (position > 0 ? position - 1 : 0);
        LineColumn(at, p.line, p.column);
        std::string what = ex.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..." -> "syntax error ..."
        // "[json.exception.out_of_range.406] number overflow parsing '1e999'" -> "number overflow ..."
        size_t cut = what.find(": ");
        if (cut != std::string::npos) what = what.substr(cut + 2);
        else if (what.size() > 1 && what[0] == '[' && what.find("] ") != std::string::npos)
            what = what.substr(what.find("] ") + 2);
        // The prefix test works only after the bracketed exception name has been cut off above.
        if (what.rfind("number overflow", 0) == 0) what += " (beyond the range of numbers the game can hold)";
        p.detail = what;
        problems_.push_back(std::move(p));
        return false;
    }

    // Moves the tree out, so it can be taken once, after a successful parse.
    Node Take() { return std::move(root_); }

private:
    // A container still being read, with the key whose value is awaited when it is an object.
    struct Frame {
        Node node;
        std::string key;
        std::unordered_set<std::string> keys; // filled once the object is too big to scan
    };

    // Whether `k` is already a key of the open object, and remembers it. Small objects are
    // scanned; big ones keep a set, so an object of many keys still reads in linear time.
    static bool Seen(Frame& f, const std::string& k) {
        constexpr size_t kScanUpTo = 16;
        auto& members = f.node.members;
        // Every earlier key is already in `members` here, because a value is attached before the
        // next key arrives.
        if (members.size() < kScanUpTo) {
            for (const auto& m : members)
                if (m.first == k) return true;
            return false;
        }
        // Runs once per object: when the 17th key arrives, the 16 names before it fill the set,
        // and from then on each key costs one insert.
        if (f.keys.empty())
            for (const auto& m : members) f.keys.insert(m.first);
        return !f.keys.insert(k).second;
    }

    // Leaving out the last character read matters for a number at the end of a line: the parser
    // has to read the newline to know the number is over, and counting it would put the number one
    // line too low.
    int Line() {
        // Offsets only grow: count the newlines passed since the last call. The token just read
        // ends one character before the cursor (numbers read one character past their end).
        const char* upTo = cursor_ > begin_ ? cursor_ - 1 : cursor_;
        for (; scanned_ < upTo; ++scanned_)
            if (*scanned_ == '\n') ++line_;
        return line_;
    }
    void LineColumn(const char* at, int& line, int& column) const {
        line = 1;
        const char* lineStart = begin_;
        for (const char* c = begin_; c < at; ++c)
            if (*c == '\n') {
                ++line;
                lineStart = c + 1;
            }
        column = static_cast<int>(at - lineStart) + 1;
    }

    bool Scalar(Node n) {
        n.line = Line();
        Attach(std::move(n));
        return true;
    }
    bool Open(Node::Type type) {
        // 256 open containers are accepted and the next one is refused. The limit also bounds the
        // recursion of code that walks or destroys the tree.
        if (stack_.size() >= kMaxDepth) {
            ContentProblem p;
            p.kind = ProblemKind::MalformedJson;
            p.file = file_;
            p.line = Line();
            p.detail = "arrays and objects nested deeper than " + std::to_string(kMaxDepth) + " levels";
            problems_.push_back(std::move(p));
            return false; // stops the parser
        }
        Frame f;
        f.node.type = type;
        // Taken at the opening bracket; Close leaves it alone, so a container reports where it
        // starts.
        f.node.line = Line();
        stack_.push_back(std::move(f));
        return true;
    }
    bool Close() {
        // The node is moved out before the pop destroys its frame, and the pop comes before Attach
        // so that the top of the stack is the parent.
        Node n = std::move(stack_.back().node);
        stack_.pop_back();
        Attach(std::move(n));
        return true;
    }
    void Attach(Node n) {
        if (stack_.empty()) {
            root_ = std::move(n);
            return;
        }
        Frame& parent = stack_.back();
        if (parent.node.type == Node::Type::Array)
            parent.node.items.push_back(std::move(n));
        else
            parent.node.members.emplace_back(std::move(parent.key), std::move(n));
    }

public:
    // The address points inside this object, so the builder must stay in place while iterators use
    // it.
    const char** Cursor() { return &cursor_; }

private:
    const char* begin_;
    const char* cursor_;
    // Initialised from `begin_`, which therefore has to be declared earlier.
    const char* scanned_ = begin_;
    int line_ = 1;
    const std::string& file_;
    ProblemList& problems_;
    std::vector<Frame> stack_;
    Node root_;
};

} // namespace

bool Parse(std::string_view text, const std::string& file, Node& out, ProblemList& problems) {
    TreeBuilder builder(text, file, problems);
    TrackingIterator first{text.data(), builder.Cursor()};
    TrackingIterator last{text.data() + text.size(), builder.Cursor()};
    // The last two arguments make anything but whitespace after the value an error and refuse
    // comments.
    bool ok = nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true, false);
    if (!ok) return false;
    // `out` is assigned only on success; a failed parse leaves it as it was.
    out = builder.Take();
    return true;
}

} // namespace platform::json
