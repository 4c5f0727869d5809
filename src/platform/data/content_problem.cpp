/*
 * Turns a content problem into the one printed line that describes it. FormatProblem writes the
 * place first, then the object, component and field that are set, then the kind's fixed wording
 * and the detail. Strings held in the problem pass through AppendEscaped on the way, while numbers
 * and fixed wording are added directly. Nothing is kept between calls.
 */
#include "platform/data/content_problem.h"

namespace platform {

const char* ProblemKindText(ProblemKind kind) {
    switch (kind) {
    case ProblemKind::MalformedJson: return "malformed JSON";
    case ProblemKind::BadStructure: return "bad structure";
    case ProblemKind::UnknownComponent: return "unknown component type";
    case ProblemKind::UnknownField: return "unknown field";
    case ProblemKind::WrongValueType: return "wrong value type";
    case ProblemKind::DanglingReference: return "dangling reference";
    case ProblemKind::MissingAsset: return "missing asset";
    case ProblemKind::MissingFile: return "missing file";
    case ProblemKind::DuplicateIndex: return "duplicate build index";
    case ProblemKind::MissingIndex: return "missing build index";
    case ProblemKind::DuplicateName: return "duplicate scene name";
    case ProblemKind::TemplateCycle: return "template cycle";
    }
    // Reached only by a value outside the cases above. With no default in the switch, a compiler
    // can warn when a new kind has no text.
    return "problem";
}

namespace {

// A problem is one line: text taken from a file (names, keys, values quoted in the
// detail) has its line breaks and other control characters written as escapes, so it
// can never start a line of its own.
void AppendEscaped(std::string& s, const std::string& text) {
    for (char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative, count as control characters
        // and index hex out of range. As unsigned they pass through unchanged, which keeps UTF-8
        // text readable.
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7f) {
            s += ch;
            continue;
        }
        switch (c) {
        case '\n': s += "\\n"; break;
        case '\r': s += "\\r"; break;
        case '\t': s += "\\t"; break;
        default: {
            static const char* hex = "0123456789abcdef";
            s += "\\x";
            // High half first: byte 0x1b gives hex[1] and hex[11], so \x1b.
            s += hex[c >> 4];
            s += hex[c & 15];
        }
        }
    }
}

} // namespace

std::string FormatProblem(const ContentProblem& p) {
    std::string s;
    AppendEscaped(s, p.file.empty() ? std::string("<content>") : p.file);
    if (p.line > 0) {
        // The column is printed only after a line, so a lone number is always the line.
        s += ':' + std::to_string(p.line);
        if (p.column > 0) s += ':' + std::to_string(p.column);
    }
    s += ": ";
    // Set once a part is written; it decides both the comma between parts and the colon that
    // closes them. Object A/B with field f and no component gives: object 'A/B', field 'f': and
    // then the kind.
    bool where = false;
    auto part = [&](const char* what, const std::string& v) {
        if (v.empty()) return;
        if (where) s += ", ";
        s += what;
        s += " '";
        AppendEscaped(s, v);
        s += '\'';
        where = true;
    };
    part("object", p.object);
    part("component", p.component);
    part("field", p.field);
    if (where) s += ": ";
    s += ProblemKindText(p.kind);
    if (!p.detail.empty()) {
        s += ": ";
        AppendEscaped(s, p.detail);
    }
    return s;
}

} // namespace platform
