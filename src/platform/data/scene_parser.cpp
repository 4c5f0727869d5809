/*
 * Checks the JSON tree of a scene or template file and fills the description the builder works
 * from. ParseSceneTop and ParseTemplateTop each set up a Parser, which goes down from objects to
 * components, fields and single elements; a mistake is added to the problem list and reading goes
 * on, so one pass can report many. Templates that are copied are fetched during the walk, with the
 * loading stack guarding against cycles. References to objects and components are only queued,
 * since a path may name something further down the file, and are checked at the end against Shape
 * trees that mirror what the builder will create.
 */
#include "platform/data/scene_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/data/content_reader.h"
#include "platform/reflect/type_registry.h"

namespace platform::detail {
namespace {

using json::Node;
using Type = Node::Type;

constexpr int kMaxDepth = ContentLimits::kMaxObjectDepth;

// The names and component types of an object tree as the scene will create it,
// template copies expanded: what references are checked against.
struct Shape {
    std::string name;
    // The order matters: a position in this list is what ComponentDesc::overrides stores and what
    // the builder looks up on the real object.
    std::vector<const ComponentType*> types;
    std::vector<Shape> children;
};

// Declared ahead because ShapeOf and MergeOverrides call each other.
Shape ShapeOf(const ObjectDesc& d);

// Applies to a shape what the builder's Override does to real objects. Only new components and
// children are added; a changed component keeps its slot, so the indexes already given out stay
// right.
void MergeOverrides(Shape& s, const ObjectDesc& d) {
    for (const ComponentDesc& c : d.components)
        if (c.overrides < 0 && c.type) s.types.push_back(c.type);
    for (const ObjectDesc& child : d.children) {
        if (!child.overridesChild) {
            s.children.push_back(ShapeOf(child));
            continue;
        }
        // The first child of the name is the one changed, here as in the builder.
        for (Shape& sc : s.children)
            if (sc.name == child.name) {
                MergeOverrides(sc, child);
                break;
            }
    }
}

// For a copy, starts from the shape of the template's root, renames it and lays the copy's own
// entries over it. The recursion ends because Instance refuses a template that contains itself.
// Shapes are built by value, so the cost grows with the expanded number of objects.
Shape ShapeOf(const ObjectDesc& d) {
    Shape s;
    if (d.instanceOf) {
        s = ShapeOf(d.instanceOf->root);
        s.name = d.name;
        MergeOverrides(s, d);
        return s;
    }
    s.name = d.name;
    for (const ComponentDesc& c : d.components)
        if (c.type) s.types.push_back(c.type);
    for (const ObjectDesc& child : d.children) s.children.push_back(ShapeOf(child));
    return s;
}

size_t CountShape(const Shape& s) {
    size_t n = 1;
    for (const Shape& c : s.children) n += CountShape(c);
    return n;
}

// Follows the rest of a path down from an object: for "Panel/Play" it looks for a child "Panel"
// and goes on there with "Play". An empty rest means the object itself.
const Shape* Descend(const Shape& s, std::string_view rest) {
    if (rest.empty()) return &s;
    size_t slash = rest.find('/');
    std::string_view head = rest.substr(0, slash);
    std::string_view tail = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (slash != std::string_view::npos && tail.empty()) return nullptr; // "A/" names nothing
    // Siblings may share a name, so a dead end moves on to the next one: with two children
    // "Panel", "Panel/Play" is found even if only the second holds "Play".
    for (const Shape& c : s.children)
        if (c.name == head)
            if (const Shape* r = Descend(c, tail)) return r;
    return nullptr;
}

// The object itself first, then its children in file order, which is also the builder's order.
const Shape* FindByName(const Shape& s, std::string_view name) {
    if (s.name == name) return &s;
    for (const Shape& c : s.children)
        if (const Shape* r = FindByName(c, name)) return r;
    return nullptr;
}

// The same rule the builder uses on real objects (scene_builder.cpp): a path from a root
// ("Canvas/Panel/Play", a leading '/' allowed), or a bare name found anywhere, first in file order.
const Shape* Resolve(const std::vector<Shape>& roots, std::string_view path) {
    bool anchored = !path.empty() && path.front() == '/';
    if (anchored) path.remove_prefix(1);
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view tail = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Without this, "Canvas/" would leave an empty tail, and Descend would take that as the root
    // itself.
    if (slash != std::string_view::npos && tail.empty()) return nullptr;
    // Roots are tried before the search by bare name. If a root "Hud" has a child "Play" and a
    // later root is called "Play", the name "Play" means the root.
    for (const Shape& r : roots)
        if (r.name == head)
            if (const Shape* hit = Descend(r, tail)) return hit;
    if (!anchored && slash == std::string_view::npos)
        for (const Shape& r : roots)
            if (const Shape* hit = FindByName(r, path)) return hit;
    return nullptr;
}

// A derived component type counts as its base, matching the IsA test the builder uses to pick the
// component.
bool HasType(const Shape& s, const ComponentType& want) {
    for (const ComponentType* t : s.types)
        if (t->IsA(want)) return true;
    return false;
}

// The wording completes "expected ..., got ..." in problem texts and also describes a single
// element of an array, so it must read well in both places.
const char* Expected(const FieldInfo& f) {
    switch (f.kind) {
    case FieldKind::Bool: return "true or false";
    case FieldKind::Int: return "a whole number";
    case FieldKind::Float: return "a number";
    case FieldKind::String: return "a string";
    case FieldKind::Vec2: return "[x, y]";
    case FieldKind::Vec3: return "[x, y, z]";
    case FieldKind::Rotation: return "Euler angles [x, y, z] in degrees";
    case FieldKind::Color: return "a colour [r, g, b], [r, g, b, a] or \"#rrggbb\"";
    case FieldKind::Object: return "an object path, {\"object\": \"Path\"}, {\"template\": \"Name\"} or null";
    case FieldKind::Component: return "a component reference {\"object\": \"Path\", \"component\": \"Type\"} or null";
    case FieldKind::Asset: return "an asset name or null";
    case FieldKind::Record: return "a record {\"field\": value, ...}";
    }
    return "?";
}

std::string Describe(const Node& n) {
    switch (n.type) {
    case Type::String: return "string \"" + n.text + "\"";
    case Type::Int: return "whole number " + std::to_string(n.integer);
    case Type::Float: {
        // Large enough: %g prints at most 13 characters here, as in "-1.23457e-308", and "number "
        // adds 7.
        char buf[32];
        std::snprintf(buf, sizeof buf, "number %g", n.number);
        return buf;
    }
    case Type::Array: return "array of " + std::to_string(n.items.size());
    default: return json::TypeName(n);
    }
}

// Reports nothing itself; the caller words the problem. On failure the output may be partly
// filled, and entries beyond the array's length are left as they were, which the colour case
// relies on.
bool Numbers(const Node& n, size_t minCount, size_t maxCount, float* out) {
    if (n.type != Type::Array || n.items.size() < minCount || n.items.size() > maxCount) return false;
    for (size_t i = 0; i < n.items.size(); ++i) {
        // Tested after narrowing to float, so a value beyond float's range, such as 1e39, is
        // refused instead of turning into infinity.
        if (!n.items[i].IsNumber() || !std::isfinite(static_cast<float>(n.items[i].number))) return false;
        out[i] = static_cast<float>(n.items[i].number);
    }
    return true;
}

// Reads one file. It keeps references to the caller's library, file name, problem list, loading
// stack and uses, which must all outlive it.
class Parser {
public:
    Parser(ContentLibrary& lib, const std::string& file, ProblemList& problems, std::vector<std::string>& loading,
           FileUses& uses)
        : lib_(lib), file_(file), problems_(problems), loading_(loading), uses_(uses) {}

    // Says where a problem lies. Each level copies it and fills in more, so details of one field
    // do not leak into the reports on its neighbours.
    struct Loc {
        std::string object, component, field;
        int line = 0;
    };

    void Problem(ProblemKind kind, const Loc& at, std::string detail) {
        ContentProblem p;
        p.kind = kind;
        p.file = file_;
        p.line = at.line;
        p.object = at.object;
        p.component = at.component;
        p.field = at.field;
        p.detail = std::move(detail);
        problems_.push_back(std::move(p));
    }

    void Objects(const Node& list, const Loc& at, std::vector<ObjectDesc>& out) {
        if (list.type != Type::Array) {
            Problem(ProblemKind::BadStructure, at, "expected an array of objects [{...}, ...], got " + Describe(list));
            return;
        }
        out.reserve(list.items.size());
        for (const Node& item : list.items) {
            // The entry is kept even if Object reports it as unusable, so the output has one
            // description per item of the list.
            ObjectDesc d;
            Object(item, d, "", nullptr, 0);
            out.push_back(std::move(d));
        }
    }

    // Reads one object and, through its children, the tree below. `overrideOf` is the shape of the
    // template's child this entry changes, or null if the entry makes an object of its own;
    // `depth` is 0 for a root.
    void Object(const Node& n, ObjectDesc& out, const std::string& parentPath, const Shape* overrideOf, int depth) {
        Loc at;
        at.object = parentPath;
        at.line = n.line;
        if (n.type != Type::Object) {
            Problem(ProblemKind::BadStructure, at, "an object is written {\"name\": ...}, got " + Describe(n));
            return;
        }
        if (depth > kMaxDepth) {
            Problem(ProblemKind::BadStructure, at, "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
            return;
        }
        out.line = n.line;
        // Name and template are looked up before the loop over the keys, because the path in
        // problem texts and the matching against a template depend on them wherever they stand in
        // the object.
        const Node* nameNode = n.Find("name");
        const Node* templateNode = n.Find("template");
        const bool named = nameNode && nameNode->type == Type::String && !nameNode->text.empty();
        // The template's name also gives the copy a first name: "ui/Button" becomes "Button".
        // Without a slash rfind returns npos, and adding 1 wraps to 0, so the whole text is kept.
        const bool copies = templateNode && templateNode->type == Type::String && !templateNode->text.empty();
        // A copy is named after the template's root (its file's name) unless it says otherwise.
        if (named)
            out.name = nameNode->text;
        else if (copies)
            out.name = templateNode->text.substr(templateNode->text.rfind('/') + 1);
        else
            out.name = "GameObject";
        const std::string path = parentPath.empty() ? out.name : parentPath + "/" + out.name;
        at.object = path;
        // A name that is present but unusable is reported, and reading goes on with the fallback
        // name.
        if (nameNode && !named) {
            Loc nat = at;
            nat.field = "name";
            nat.line = nameNode->line;
            Problem(ProblemKind::WrongValueType, nat, "expected a non-empty name, got " + Describe(*nameNode));
        }
        if (templateNode) {
            Loc tat = at;
            tat.field = "template";
            tat.line = templateNode->line;
            if (overrideOf)
                Problem(ProblemKind::BadStructure, tat,
                        "this entry changes the template's child of the same name, which cannot become another "
                        "template's copy; rename it to add a new child");
            else if (!copies)
                Problem(ProblemKind::WrongValueType, tat, "expected a template name, got " + Describe(*templateNode));
            else
                out.instanceOf = Instance(templateNode->text, tat, depth);
        }
        // Instance has already counted a whole copy, and a changed child is part of that number. A
        // copy of a template with 5 objects that changes one child and adds another therefore
        // counts 5 + 0 + 1 = 6.
        if (!out.instanceOf && !overrideOf) Count(1, at);
        // Now that the template is loaded, its root's real name replaces the one guessed from the
        // template's path; a root may be named differently from its file.
        if (out.instanceOf && !named) out.name = out.instanceOf->root.name;

        // Lives to the end of the function, because `over` and the child shapes passed to the
        // calls below point into it.
        Shape instanceShape;
        // What components and children are matched against: the whole template for a copy, the one
        // child for a changed child, null for a plain object.
        const Shape* over = overrideOf;
        if (out.instanceOf) {
            instanceShape = ShapeOf(out.instanceOf->root);
            over = &instanceShape;
        }
        // One mark per component of the template, so that two entries of the same type change two
        // different components.
        std::vector<bool> overridden(over ? over->types.size() : 0, false);

        for (const auto& [key, v] : n.members) {
            if (key.empty() || key[0] == '_' || key == "name" || key == "template") continue;
            Loc kat = at;
            kat.field = key;
            kat.line = v.line;
            if (key == "tag") {
                if (v.type == Type::String)
                    out.tag = v.text;
                else
                    Problem(ProblemKind::WrongValueType, kat, "expected a tag string, got " + Describe(v));
            } else if (key == "layer") {
                if (v.type == Type::Int && v.integer >= 0 && v.integer <= 31)
                    out.layer = static_cast<int>(v.integer);
                else
                    Problem(ProblemKind::WrongValueType, kat, "expected a layer 0..31, got " + Describe(v));
            } else if (key == "active") {
                if (v.type == Type::Bool)
                    out.active = v.boolean;
                else
                    Problem(ProblemKind::WrongValueType, kat, "expected true or false, got " + Describe(v));
            } else if (key == "position" || key == "rotation") {
                // Rotation stays in Euler degrees here; the builder turns it into a quaternion.
                float f[3];
                if (Numbers(v, 3, 3, f))
                    (key == "position" ? out.position : out.rotation) = Vec3(f[0], f[1], f[2]);
                else
                    Problem(ProblemKind::WrongValueType, kat,
                            std::string(key == "position" ? "expected [x, y, z]" : "expected Euler angles [x, y, z] "
                                                                                   "in degrees") +
                                ", got " + Describe(v));
            } else if (key == "scale") {
                float f[3];
                // A single number scales all axes alike: 2 becomes (2, 2, 2).
                if (v.IsNumber() && std::isfinite(static_cast<float>(v.number))) {
                    float s = static_cast<float>(v.number);
                    out.scale = Vec3(s, s, s);
                } else if (Numbers(v, 3, 3, f)) {
                    out.scale = Vec3(f[0], f[1], f[2]);
                } else {
                    Problem(ProblemKind::WrongValueType, kat,
                            "expected [x, y, z] or one number for all three, got " + Describe(v));
                }
            } else if (key == "components") {
                if (v.type != Type::Array) {
                    Problem(ProblemKind::BadStructure, kat, "expected an array of components, got " + Describe(v));
                    continue;
                }
                for (const Node& c : v.items) {
                    // An entry without a usable type is left out, its problem having been reported
                    // by Component.
                    ComponentDesc cd;
                    if (Component(c, at, over, overridden, cd)) out.components.push_back(std::move(cd));
                }
            } else if (key == "children") {
                if (v.type != Type::Array) {
                    Problem(ProblemKind::BadStructure, kat, "expected an array of objects, got " + Describe(v));
                    continue;
                }
                out.children.reserve(v.items.size());
                for (const Node& c : v.items) {
                    const Shape* childOver = nullptr;
                    // Matched against the template's children only, not against entries earlier in
                    // this list, so two new children may share a name. An entry without a written
                    // "name" is taken as a new child, even if its default name would fit.
                    if (over && c.type == Type::Object)
                        if (const Node* cn = c.Find("name"); cn && cn->type == Type::String)
                            for (const Shape& sc : over->children)
                                if (sc.name == cn->text) {
                                    childOver = &sc;
                                    break;
                                }
                    ObjectDesc cd;
                    Object(c, cd, path, childOver, depth + 1);
                    // Tells the builder to look for the existing child instead of creating one.
                    cd.overridesChild = childOver != nullptr;
                    out.children.push_back(std::move(cd));
                }
            } else {
                Problem(ProblemKind::BadStructure, kat,
                        "unknown key '" + key +
                            "'; an object takes name, tag, layer, active, position, rotation, scale, components, "
                            "children, template (keys starting with '_' are notes)");
            }
        }
    }

    // Returns false only if the entry has no type that can be created. Other mistakes are reported
    // and the component is kept without the faulty part. `at` is taken by value because it is
    // filled in here.
    bool Component(const Node& n, Loc at, const Shape* over, std::vector<bool>& overridden, ComponentDesc& out) {
        at.line = n.line;
        if (n.type != Type::Object) {
            Problem(ProblemKind::BadStructure, at, "a component is written {\"type\": \"Name\", ...}, got " + Describe(n));
            return false;
        }
        out.line = n.line;
        const Node* typeNode = n.Find("type");
        if (!typeNode || typeNode->type != Type::String) {
            Problem(ProblemKind::BadStructure, at, "a component needs \"type\": \"<component type name>\"");
            return false;
        }
        at.component = typeNode->text;
        at.line = typeNode->line;
        const ComponentType* type = FindComponentType(typeNode->text);
        if (!type) {
            Problem(ProblemKind::UnknownComponent, at, "no component type '" + typeNode->text + "' is registered");
            return false;
        }
        // A type without a create function may still be named in a component reference, where it
        // stands for the types derived from it.
        if (!type->create) {
            Problem(ProblemKind::UnknownComponent, at, "component type '" + type->name + "' cannot be created on its own");
            return false;
        }
        out.type = type;
        // Matches on the exact type, and each template component is used once. If the template has
        // Light, Light and the copy writes Light three times, the entries get index 0, index 1 and
        // -1, so the third is added as new.
        if (over)
            for (size_t i = 0; i < over->types.size(); ++i)
                if (!overridden[i] && over->types[i] == type) {
                    overridden[i] = true;
                    out.overrides = static_cast<int>(i);
                    break;
                }
        for (const auto& [key, v] : n.members) {
            if (key.empty() || key[0] == '_' || key == "type") continue;
            Loc kat = at;
            kat.line = v.line;
            if (key == "enabled") {
                if (v.type == Type::Bool)
                    out.enabled = v.boolean;
                else {
                    kat.field = key;
                    Problem(ProblemKind::WrongValueType, kat, "expected true or false, got " + Describe(v));
                }
            } else if (key == "fields") {
                if (v.type != Type::Object) {
                    kat.field = key;
                    Problem(ProblemKind::BadStructure, kat, "expected {\"fieldName\": value, ...}, got " + Describe(v));
                    continue;
                }
                out.fields.reserve(v.members.size());
                for (const auto& [fname, fv] : v.members) {
                    if (!fname.empty() && fname[0] == '_') continue;
                    Loc fat = at;
                    fat.field = fname;
                    fat.line = fv.line;
                    const FieldInfo* f = FindField(*type, fname);
                    if (!f) {
                        Problem(ProblemKind::UnknownField, fat,
                                type->name + " has no designer field '" + fname + "'" + FieldList(*type));
                        continue;
                    }
                    FieldDesc fd;
                    // A field that fails its check is left out, so the component keeps its default
                    // or, in a copy, the template's value.
                    if (Field(*f, fv, fat, fd)) out.fields.push_back(std::move(fd));
                }
            } else {
                kat.field = key;
                Problem(ProblemKind::BadStructure, kat,
                        "unknown key '" + key + "'; a component takes type, enabled, fields");
            }
        }
        return true;
    }

    // The text starts with a space because it is appended to a sentence.
    static std::string FieldList(const ComponentType& type) {
        std::vector<const FieldInfo*> fields;
        CollectFields(type, fields);
        if (fields.empty()) return " (it has none)";
        std::string s = " (its fields: ";
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i) s += ", ";
            // Tested before a name is added, so the list may run past 200 characters by one name
            // before it is cut off.
            if (s.size() > 200) {
                s += "...";
                break;
            }
            s += fields[i]->name;
        }
        return s + ")";
    }

    // Leaves exactly one value for a plain field and any number for an array. On false the
    // problems are already reported and the caller drops the whole field.
    bool Field(const FieldInfo& f, const Node& v, const Loc& at, FieldDesc& out) {
        out.field = &f;
        out.line = v.line;
        if (!f.isArray) {
            FieldElement e;
            if (!Element(f, v, at, "", e)) return false;
            out.values.push_back(std::move(e));
            return true;
        }
        // Null is accepted for an array and leaves no values, which makes the builder empty it.
        if (v.type == Type::Null) return true;
        if (v.type != Type::Array) {
            Problem(ProblemKind::WrongValueType, at,
                    std::string("expected an array [...] of ") + Expected(f) + ", got " + Describe(v));
            return false;
        }
        // Reading goes on after a bad element so that the others are checked too. The field is
        // then refused as a whole, since a gap would shift the later elements to wrong positions.
        bool ok = true;
        out.values.reserve(v.items.size());
        for (size_t i = 0; i < v.items.size(); ++i) {
            FieldElement e;
            Loc eat = at;
            eat.line = v.items[i].line;
            // A problem inside the third record of "waves" is thus placed at "waves[2].count",
            // while elements of other kinds are named by the "element 2: " prefix.
            if (f.kind == FieldKind::Record) eat.field += "[" + std::to_string(i) + "]"; // names its fields' problems
            if (Element(f, v.items[i], eat, "element " + std::to_string(i) + ": ", e))
                out.values.push_back(std::move(e));
            else
                ok = false;
        }
        return ok;
    }

    // Stores the variant alternative that the builder's Write reads for the same kind; the two
    // switches must be changed together. False means a problem has been reported and the value
    // must not be used.
    bool Element(const FieldInfo& f, const Node& v, const Loc& at, const std::string& prefix, FieldElement& out) {
        // Reports and returns false in one go, so that a case can end with it.
        auto wrong = [&] {
            Problem(ProblemKind::WrongValueType, at,
                    prefix + FieldKindName(f.kind) + " field: expected " + Expected(f) + ", got " + Describe(v));
            return false;
        };
        // The fourth number is the alpha used when a colour has only three: [1, 0, 0] becomes (1,
        // 0, 0, 1).
        float n[4] = {0, 0, 0, 1};
        switch (f.kind) {
        case FieldKind::Bool:
            if (v.type != Type::Bool) return wrong();
            out = v.boolean;
            return true;
        case FieldKind::Int:
            // The JSON number may be wider than the field's 32 bits: 3000000000 is refused rather
            // than cut down.
            if (v.type != Type::Int || v.integer < INT32_MIN || v.integer > INT32_MAX) return wrong();
            out = static_cast<int32_t>(v.integer);
            return true;
        case FieldKind::Float:
            if (!v.IsNumber() || !std::isfinite(static_cast<float>(v.number))) return wrong();
            out = static_cast<float>(v.number);
            return true;
        case FieldKind::String:
            if (v.type != Type::String) return wrong();
            out = v.text;
            return true;
        case FieldKind::Vec2:
            if (!Numbers(v, 2, 2, n)) return wrong();
            out = Vec2(n[0], n[1]);
            return true;
        case FieldKind::Vec3:
        case FieldKind::Rotation:
            if (!Numbers(v, 3, 3, n)) return wrong();
            out = Vec3(n[0], n[1], n[2]);
            return true;
        case FieldKind::Color: {
            Color c;
            if (v.type == Type::String && ParseHexColour(v.text, c)) {
                out = c;
                return true;
            }
            // A string that is no hex colour ends up here too and is refused, because it is not an
            // array.
            if (!Numbers(v, 3, 4, n)) return wrong();
            out = Color(n[0], n[1], n[2], n[3]);
            return true;
        }
        // False from these two helpers means the value has the wrong form and nothing was reported
        // yet. For a mistake they report themselves they return true, which avoids a second
        // problem.
        case FieldKind::Object: return ObjectRefValue(f, v, at, prefix, out) || wrong();
        case FieldKind::Component: return ComponentRefValue(f, v, at, prefix, out) || wrong();
        // RecordValue reports its members' problems itself, so its false is passed on without
        // calling wrong().
        case FieldKind::Record: return v.type == Type::Object ? RecordValue(f, v, at, out) : wrong();
        case FieldKind::Asset: {
            AssetDesc a;
            a.kind = f.assetKind;
            if (v.type == Type::Null) {
                out = a;
                return true;
            }
            if (v.type != Type::String) return wrong();
            a.name = v.text;
            // An empty string means no asset, like null, and is not looked up.
            if (!a.name.empty() && !lib_.Assets().Exists(a.kind, a.name)) {
                Problem(ProblemKind::MissingAsset, at,
                        prefix + "no " + AssetKindName(a.kind) + " named '" + a.name + "' (looked in " +
                            AssetRegistry::FolderOf(a.kind) + "/)");
                out = a;
                return true; // reported; not a value-type problem as well
            }
            if (!a.name.empty()) NoteAsset(a);
            out = a;
            return true;
        }
        }
        return wrong();
    }

    // Record fields: {"field": value, ...}, each field checked as a component's would be.
    bool RecordValue(const FieldInfo& f, const Node& v, const Loc& at, FieldElement& out) {
        // Members go back through Field, so a record may hold arrays and further records. The
        // member list must be set for a field of this kind.
        RecordDesc r;
        bool ok = true;
        for (const auto& [key, mv] : v.members) {
            if (!key.empty() && key[0] == '_') continue;
            Loc mat = at;
            // Extends the place by the member's name: "stats" becomes "stats.speed".
            mat.field += "." + key;
            mat.line = mv.line;
            const FieldInfo* m = nullptr;
            for (const FieldInfo& candidate : *f.members)
                if (candidate.name == key) m = &candidate;
            if (!m) {
                std::string names;
                for (const FieldInfo& candidate : *f.members) names += (names.empty() ? "" : ", ") + candidate.name;
                Problem(ProblemKind::UnknownField, mat,
                        "the record has no field '" + key + "' (its fields: " + (names.empty() ? "none" : names) + ")");
                // The loop continues so that the remaining members are checked as well; the false
                // returned at the end makes the caller drop the record.
                ok = false;
                continue;
            }
            FieldDesc fd;
            if (Field(*m, mv, mat, fd))
                r.fields.push_back(std::move(fd));
            else
                ok = false;
        }
        out = std::move(r);
        return ok;
    }

    // Object fields: "Path", {"object": "Path"}, {"template": "Name"} or null.
    bool ObjectRefValue(const FieldInfo&, const Node& v, const Loc& at, const std::string& prefix, FieldElement& out) {
        RefDesc r;
        // Null and "" both mean no object. In the long form, {"object": ""} is queued as a path
        // and later reported, because an empty path resolves to nothing.
        if (v.type == Type::Null || (v.type == Type::String && v.text.empty())) {
            out = r;
            return true;
        }
        if (v.type == Type::String) {
            r.kind = RefDesc::Kind::Object;
            r.target = v.text;
            // No component type is asked for, so it is enough that the object exists.
            Pending(r, nullptr, at, prefix);
            out = r;
            return true;
        }
        // Exactly one key is allowed, so even a note starting with '_' makes the form wrong here.
        if (v.type != Type::Object || v.members.size() != 1 || v.members[0].second.type != Type::String) return false;
        const auto& [key, target] = v.members[0];
        if (key == "object") {
            r.kind = RefDesc::Kind::Object;
            r.target = target.text;
            Pending(r, nullptr, at, prefix);
        } else if (key == "template") {
            r.kind = RefDesc::Kind::Template;
            r.target = target.text;
            // The template is not loaded here, which is what lets two templates name each other in
            // fields without forming a cycle.
            TemplateByField(r.target, at, prefix);
        } else {
            return false;
        }
        out = r;
        return true;
    }

    // Component fields: "Path" (the field's own type), {"object": "Path", "component": "Type"} or null.
    bool ComponentRefValue(const FieldInfo& f, const Node& v, const Loc& at, const std::string& prefix,
                           FieldElement& out) {
        RefDesc r;
        r.kind = RefDesc::Kind::Component;
        // Starts as the field's own type; a written "component" can only narrow it to that type or
        // one derived from it.
        r.component = f.componentType;
        if (v.type == Type::Null) {
            out = RefDesc{};
            return true;
        }
        if (v.type == Type::String) {
            // Unlike in an object field, "" does not mean none here: it is queued as a path and
            // reported as not found.
            r.target = v.text;
        } else if (v.type == Type::Object) {
            const Node* o = v.Find("object");
            const Node* c = v.Find("component");
            // No other keys are allowed: two members if "component" is present, one if not.
            // {"object": ..., "type": ...} has two members but no "component" and is refused.
            if (!o || o->type != Type::String || v.members.size() != (c ? 2u : 1u)) return false;
            r.target = o->text;
            if (c) {
                if (c->type != Type::String) return false;
                const ComponentType* t = FindComponentType(c->text);
                if (!t) {
                    Problem(ProblemKind::UnknownComponent, at, prefix + "no component type '" + c->text + "' is registered");
                    // Already reported, so this counts as handled. The reference is not queued
                    // either, which would only bring a second problem for the same value.
                    out = r;
                    return true;
                }
                if (f.componentType && !t->IsA(*f.componentType)) {
                    Problem(ProblemKind::WrongValueType, at,
                            prefix + "the field holds a " + f.componentType->name + ", and " + t->name + " is not one");
                    out = r;
                    return true;
                }
                r.component = t;
            }
        } else {
            return false;
        }
        Pending(r, r.component, at, prefix);
        out = r;
        return true;
    }

    // Keeps copies of the place and prefix, because the check runs after the walk, when the
    // caller's values are gone.
    void Pending(const RefDesc& r, const ComponentType* want, const Loc& at, const std::string& prefix) {
        refs_.push_back({r.target, want, at, prefix});
    }

    // A copy of a template: loaded now, because its objects are part of this file's tree.
    // `depth` is the copy's own level in this file.
    const TemplateDesc* Instance(const std::string& name, const Loc& at, int depth) {
        // Returns null after a problem, or if the template has no description. The pointer it
        // returns owns nothing: the template must be kept alive elsewhere for as long as the
        // description is used.
        std::string chain;
        // With "A" and "B" being loaded, a copy of "A" inside "B" is reported as "A > B > A".
        for (const std::string& l : loading_) chain += l + " > ";
        if (std::find(loading_.begin(), loading_.end(), name) != loading_.end()) {
            Problem(ProblemKind::TemplateCycle, at, "template '" + name + "' ends up inside itself: " + chain + name);
            return nullptr;
        }
        // Tested before TemplateFor, so a chain that is too long is refused without loading
        // another template.
        if (loading_.size() >= static_cast<size_t>(ContentLimits::kMaxTemplateNesting)) {
            Problem(ProblemKind::BadStructure, at,
                    "templates copy templates more than " + std::to_string(ContentLimits::kMaxTemplateNesting) +
                        " deep: " + chain + name);
            return nullptr;
        }
        auto entry = lib_.TemplateFor(name, loading_);
        if (!entry || !entry->found) {
            Problem(ProblemKind::DanglingReference, at, "no template '" + name + "' (no file templates/" + name + ".json)");
            return nullptr;
        }
        // Noted before the checks below, so that a template with faults of its own is still
        // gathered and its problems come to light.
        NoteTemplate(name);
        // Its own problems are reported with its file when the scene gathers its templates.
        const TemplateDesc* t = entry->desc.get();
        if (!t) return nullptr;
        // `depth` counts from 0 and the template's depth from 1, so their sum is the deepest level
        // reached: a copy at depth 2 of a template 3 levels deep fills levels 3 to 5.
        if (depth + t->depth > kMaxDepth) {
            Problem(ProblemKind::BadStructure, at,
                    "objects nested deeper than " + std::to_string(kMaxDepth) + " levels, copies of templates included ('" +
                        name + "' is " + std::to_string(t->depth) + " levels deep)");
            return nullptr;
        }
        if (!Count(t->objectCount, at)) return nullptr;
        return t;
    }

    // Adds objects to what this file creates; false (reported once) beyond the limit.
    bool Count(size_t objects, const Loc& at) {
        // Nothing is added when the limit would be passed: at 199999, a copy of 5 objects is
        // refused and the total stays 199999. The mark stays set even if smaller additions fit
        // afterwards.
        if (expanded_ + objects > ContentLimits::kMaxObjects) {
            if (!overLimit_)
                Problem(ProblemKind::BadStructure, at,
                        "creates more than " + std::to_string(ContentLimits::kMaxObjects) +
                            " objects, copies of templates expanded");
            overLimit_ = true;
            return false;
        }
        expanded_ += objects;
        return true;
    }
    size_t Expanded() const { return expanded_; }
    bool OverLimit() const { return overLimit_; }

    // A template named in a field: only its file has to exist now; the scene checks it when it
    // gathers its templates (templates may name each other in fields).
    void TemplateByField(const std::string& name, const Loc& at, const std::string& prefix) {
        // With an error code the file test does not throw; a path that cannot be examined counts
        // as missing.
        std::error_code ec;
        // A template that is being loaded right now is taken to exist without looking on disk.
        bool exists = std::find(loading_.begin(), loading_.end(), name) != loading_.end() ||
                      std::filesystem::is_regular_file(lib_.FullPath("templates/" + name + ".json"), ec);
        if (!exists) {
            Problem(ProblemKind::DanglingReference, at,
                    prefix + "no template '" + name + "' (no file templates/" + name + ".json)");
            return;
        }
        NoteTemplate(name);
    }

    void NoteTemplate(const std::string& name) {
        // Keeps each name once, in the order of first use.
        if (std::find(uses_.templates.begin(), uses_.templates.end(), name) == uses_.templates.end())
            uses_.templates.push_back(name);
    }
    void NoteAsset(const AssetDesc& a) {
        // Two assets are the same only if both kind and name agree; one name may stand for assets
        // of different kinds.
        for (const AssetDesc& have : uses_.assets)
            if (have.kind == a.kind && have.name == a.name) return;
        uses_.assets.push_back(a);
    }

    /// Checks every object and component reference of the file against its objects.
    void ResolveReferences(const std::vector<Shape>& roots, const char* scopeName) {
        for (const PendingRef& p : refs_) {
            // Must run after the whole tree is read, with shapes in which template copies are
            // expanded, so that paths leading into a copy are found too.
            const Shape* s = Resolve(roots, p.target);
            if (!s) {
                Problem(ProblemKind::DanglingReference, p.at,
                        p.prefix + "no object '" + p.target + "' in this " + scopeName);
                continue;
            }
            // Only the first object the path leads to is judged, because the builder takes that
            // one as well. A later object of the same name that has the component does not help.
            if (p.want && !HasType(*s, *p.want))
                Problem(ProblemKind::DanglingReference, p.at,
                        p.prefix + "object '" + p.target + "' has no " + p.want->name + " component");
        }
    }

private:
    struct PendingRef {
        std::string target;
        // Null for an object reference, where any object will do.
        const ComponentType* want;
        Loc at;
        std::string prefix;
    };

    ContentLibrary& lib_;
    const std::string& file_;
    ProblemList& problems_;
    // The templates being read, outermost first. This class only looks names up in it and passes
    // it on to the library.
    std::vector<std::string>& loading_;
    FileUses& uses_;
    std::vector<PendingRef> refs_;
    size_t expanded_ = 0;
    bool overLimit_ = false;
};

// Levels of objects in `d`, copies of templates expanded (bounded: files nest at most
// kMaxDepth levels and a template's depth is known once it is read).
int DepthOf(const ObjectDesc& d) {
    // A copy is at least as deep as its template, and its own children can make it deeper: a
    // template 3 levels deep with one added leaf gives max(3, 1 + 1) = 3.
    int depth = d.instanceOf ? d.instanceOf->depth : 1;
    for (const ObjectDesc& c : d.children) depth = std::max(depth, 1 + DepthOf(c));
    return depth;
}

} // namespace

// Counts on the expanded shape, so a changed child is counted once, as part of its template, and
// added objects are included.
size_t CountObjects(const ObjectDesc& d) { return CountShape(ShapeOf(d)); }

// `out` is filled as far as the file could be read, even when problems were found, so the caller
// has to look at the problem list before using it.
void ParseSceneTop(ContentLibrary& lib, const json::Node& top, const std::string& file, ProblemList& problems,
                   SceneDesc& out, FileUses& uses) {
    // Empty because a scene is not a template; the chain for the cycle check begins with the first
    // template it copies.
    std::vector<std::string> loading;
    Parser p(lib, file, problems, loading, uses);
    Parser::Loc at;
    at.line = top.line;
    if (top.type != Type::Object) {
        p.Problem(ProblemKind::BadStructure, at, "a scene file holds {\"objects\": [...]}, got " + Describe(top));
        return;
    }
    for (const auto& [key, v] : top.members) {
        Parser::Loc kat = at;
        kat.field = key;
        kat.line = v.line;
        if (key.empty() || key[0] == '_') continue;
        if (key == "name") {
            if (v.type == Type::String)
                out.name = v.text;
            else
                p.Problem(ProblemKind::WrongValueType, kat, "expected the scene's name, got " + Describe(v));
        } else if (key == "objects") {
            p.Objects(v, kat, out.roots);
        } else {
            p.Problem(ProblemKind::BadStructure, kat, "unknown key '" + key + "'; a scene takes name, objects");
        }
    }
    out.objectCount = p.Expanded();
    if (p.OverLimit()) return; // refused; its shape is not worth building
    // One shape per root in file order, since the first match decides what a path means.
    std::vector<Shape> shapes;
    shapes.reserve(out.roots.size());
    for (const ObjectDesc& r : out.roots) shapes.push_back(ShapeOf(r));
    p.ResolveReferences(shapes, "scene");
}

void ParseTemplateTop(ContentLibrary& lib, const json::Node& top, const std::string& name, const std::string& file,
                      ProblemList& problems, std::vector<std::string>& loading, TemplateDesc& out, FileUses& uses) {
    Parser p(lib, file, problems, loading, uses);
    out.name = name;
    out.file = file;
    if (top.type != Type::Object) {
        Parser::Loc at;
        at.line = top.line;
        p.Problem(ProblemKind::BadStructure, at, "a template file holds one object {\"name\": ...}, got " + Describe(top));
        return;
    }
    // The root is named after the file unless it says otherwise.
    json::Node root = top;
    // Without this, Object would fall back to "GameObject" or to the name of a template the root
    // copies. A template "ui/Button" gets the root name "Button". A name that is written but
    // unusable is left for Object to report.
    if (!root.Find("name")) {
        json::Node n;
        n.type = Type::String;
        size_t slash = name.rfind('/');
        n.text = slash == std::string::npos ? name : name.substr(slash + 1);
        // Gives the added name a line, so that a problem about it points at the file's object.
        n.line = top.line;
        root.members.insert(root.members.begin(), {"name", std::move(n)});
    }
    p.Object(root, out.root, "", nullptr, 0);
    // A copy creates at least its root, so the count given to files that copy this template never
    // falls below 1.
    out.objectCount = std::max<size_t>(p.Expanded(), 1);
    // Needs the finished tree. Files that copy this template add this number to their own depth in
    // Instance.
    out.depth = DepthOf(out.root);
    if (p.OverLimit()) return;
    // The template's references are checked within its own tree and under its root's own name.
    // What a copy writes is checked with the file that holds the copy.
    std::vector<Shape> shapes{ShapeOf(out.root)};
    p.ResolveReferences(shapes, "template");
}

} // namespace platform::detail
