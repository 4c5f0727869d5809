#pragma once
// Reads one small content file (a material, an animation set, the settings, a
// clip) with the data module's JSON reader, so every such file reports its faults
// the way scenes do: every problem at once, each with the file and line
// (`file:line: field 'x': kind: detail`).
//
//   ProblemList problems;
//   ContentReader r("assets/materials/brick.json", problems);
//   json::Node top;
//   if (!r.ParseFile(path, top) || !r.ExpectObject(top)) return fail;
//   r.CheckKeys(top, "", {"color", "texture"});
//   Color c = Color::White();
//   if (const json::Node* v = top.Find("color")) r.Colour(*v, "color", c);
//   if (!r.Clean()) return fail; // nothing of a faulty file is used
//
// Keys starting with '_' are notes and pass CheckKeys; duplicate keys, numbers
// beyond double range, nesting deeper than 256 levels and malformed text are
// reported by the parse itself.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "platform/data/content_problem.h"
#include "platform/data/json_tree.h"

namespace platform {

class ContentReader {
public:
    /// `file` names the file in problems; problems are appended to `problems`.
    ContentReader(std::string file, ProblemList& problems);

    const std::string& File() const { return file_; }
    ProblemList& Problems() { return problems_; }
    /// True while nothing was reported through this reader.
    bool Clean() const { return problems_.size() == before_; }

    /// Parses text. False when it is not JSON (the problem appended). Problems that leave a
    /// usable tree (a duplicate key) are appended and the tree is kept; Clean() tells.
    bool ParseText(std::string_view text, json::Node& out);
    /// Reads `path` and parses it; an unreadable file is one MissingFile problem.
    bool ParseFile(const std::string& path, json::Node& out);

    /// Appends one problem at `at`'s line.
    void Problem(ProblemKind kind, const json::Node& at, std::string field, std::string detail);
    void Problem(ProblemKind kind, int line, std::string field, std::string detail);

    /// A problem unless `n` is an object.
    bool ExpectObject(const json::Node& n, const std::string& field = "");
    /// Reports every key of `obj` not in `allowed` (notes starting with '_' pass).
    /// `path` prefixes field names ("layers[0]" -> "layers[0].speed").
    void CheckKeys(const json::Node& obj, const std::string& path, std::initializer_list<const char*> allowed);

    // Typed reads of one value. Each returns false, and reports, when the value does not fit;
    // `out` is left unchanged then.
    bool Text(const json::Node& v, const std::string& field, std::string& out, bool allowEmpty = false);
    bool Bool(const json::Node& v, const std::string& field, bool& out);
    /// A finite number within [min, max].
    bool Number(const json::Node& v, const std::string& field, double min, double max, double& out);
    bool Number(const json::Node& v, const std::string& field, double min, double max, float& out);
    /// A whole number within [min, max].
    bool Integer(const json::Node& v, const std::string& field, int64_t min, int64_t max, int64_t& out);
    /// [r, g, b], [r, g, b, a] (0..1 as a rule; any finite number is taken) or "#rrggbb" / "#rrggbbaa".
    bool Colour(const json::Node& v, const std::string& field, Color& out);

    /// "a.b" from "a" and "b" ("b" when `path` is empty).
    static std::string Join(const std::string& path, std::string_view key);

private:
    std::string file_;
    ProblemList& problems_;
    size_t before_;
};

/// The whole of a file's bytes; false when it cannot be read.
bool ReadContentFile(const std::string& path, std::string& out);

/// "#rrggbb" or "#rrggbbaa" as a colour; false when `s` is neither.
bool ParseHexColour(std::string_view s, Color& out);

} // namespace platform
