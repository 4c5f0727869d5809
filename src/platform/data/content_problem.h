#pragma once
// A fault found in a content file (scene, template, manifest), with where it is.
//
// Validation collects every problem of a file before anything is created, so a
// designer sees them all at once; each one names the file, the line where it is
// known, the object path, the component and the field.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class ProblemKind : uint8_t {
    MalformedJson,     // the text is not JSON
    BadStructure,      // JSON, but not in the shape the format asks for (unknown key, wrong section)
    UnknownComponent,  // no component type registered under that name
    UnknownField,      // the component type has no designer field of that name
    WrongValueType,    // the value does not fit the field's kind
    DanglingReference, // names an object, component or template that is not there
    MissingAsset,      // names an asset that is not on disk
    MissingFile,       // a file the manifest or a scenario names is not there
    DuplicateIndex,    // two manifest entries with one build index
    MissingIndex,      // a gap in the manifest's build indices
    DuplicateName,     // two manifest entries with one scene name
    TemplateCycle,     // templates that contain each other
};

/// Short text of the kind as problem lines print it ("unknown field", "missing asset", ...).
const char* ProblemKindText(ProblemKind kind);

struct ContentProblem {
    ProblemKind kind = ProblemKind::BadStructure;
    std::string file;      // as given to the loader (relative to the content folder where it came from there)
    int line = 0;          // 1-based; 0 when unknown
    int column = 0;        // 1-based; 0 when unknown (malformed JSON gives it)
    std::string object;    // object path in the scene or template, "" when not about an object
    std::string component; // component type name, "" when not about a component
    std::string field;     // field name (or object key), "" when not about one
    std::string detail;    // what exactly is wrong
};

using ProblemList = std::vector<ContentProblem>;

/// One line: `file:line[:column]: object 'A/B', component 'C', field 'f': kind: detail`.
std::string FormatProblem(const ContentProblem& p);

} // namespace platform
