#pragma once
// A JSON document as the content loaders read it: every value keeps the line it
// was written on, so problems can point a designer at it. Content readers use it
// through ContentReader (content_reader.h); the JSON library itself stays inside
// json_tree.cpp. Nesting is limited to 256 levels.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/content_problem.h"

namespace platform::json {

struct Member;

struct Node {
    enum class Type : uint8_t { Null, Bool, Int, Float, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    int64_t integer = 0;   // Int (unsigned values above the int64 range read as Float)
    double number = 0;     // Float, and Int converted
    std::string text;      // String
    std::vector<Node> items;                          // Array
    std::vector<Member> members; // Object, in file order
    int line = 0;

    bool IsNumber() const { return type == Type::Int || type == Type::Float; }
    /// The member named `key`, or nullptr.
    const Node* Find(std::string_view key) const;
};

/// One key and its value in an object.
struct Member {
    Member() = default;
    Member(std::string k, Node v) : first(std::move(k)), second(std::move(v)) {}
    std::string first;
    Node second;
};

/// Short name of a node's type for messages ("string", "number", "array", ...).
const char* TypeName(const Node& n);

/// Parses `text`. False with one MalformedJson problem (line and column) appended to
/// `problems` when it is not JSON; duplicate and empty keys are reported as BadStructure (true
/// then, with the tree: callers treat any appended problem as a fault of the file).
bool Parse(std::string_view text, const std::string& file, Node& out, ProblemList& problems);

} // namespace platform::json
