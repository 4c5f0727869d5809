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
    return "problem";
}

std::string FormatProblem(const ContentProblem& p) {
    std::string s = p.file.empty() ? std::string("<content>") : p.file;
    if (p.line > 0) {
        s += ':' + std::to_string(p.line);
        if (p.column > 0) s += ':' + std::to_string(p.column);
    }
    s += ": ";
    bool where = false;
    auto part = [&](const char* what, const std::string& v) {
        if (v.empty()) return;
        if (where) s += ", ";
        s += what;
        s += " '" + v + "'";
        where = true;
    };
    part("object", p.object);
    part("component", p.component);
    part("field", p.field);
    if (where) s += ": ";
    s += ProblemKindText(p.kind);
    if (!p.detail.empty()) s += ": " + p.detail;
    return s;
}

} // namespace platform
