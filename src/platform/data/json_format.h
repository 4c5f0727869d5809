#pragma once
// The content files' one written layout, so a file reads the same whoever last saved it and a
// change shows as the lines it changed. Keys keep the order they were written in; an array or
// object goes on one line when that line fits the width, else one member or item a line
// (indented two spaces a level); an array of plain values that does not fit is filled line by
// line. Numbers keep their kind: a number written with a fraction or an exponent stays one
// (2.0 stays 2.0), and every number reads back as the same value.
//
//   {"name": "Lamp0", "position": [-5.5, 0, 0]}     fits: one line
//   "children": [                                    does not: an item a line
//     {"name": "P0", "position": [0, 0, 2]},
#include <string>
#include <string_view>

#include "platform/data/content_problem.h"

namespace platform::json {

struct Node;

struct FormatStyle {
    int width = 100;  // columns a line may take, its indent included
    int indent = 2;   // spaces a level
};

/// The text of `root` in the layout above, ending with a newline.
std::string Format(const Node& root, const FormatStyle& style = {});

/// Reads `text` (named `file` in problems) and writes its formatted text to `out`. False, with
/// the problems appended and `out` untouched, when the text is not sound JSON (malformed, a key
/// twice in one object): a faulty file is left for its author to mend, never rewritten.
bool FormatText(std::string_view text, const std::string& file, std::string& out, ProblemList& problems,
                const FormatStyle& style = {});

} // namespace platform::json
