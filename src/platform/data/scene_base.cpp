/*
 * Lays a scene's own JSON tree over a base tree, changing the base in place and reading the other.
 * MergeObject goes through the members: most replace the base's value whole, while "children" and
 * "components" are merged entry by entry. Children are paired by name in MergeObjectList, which
 * calls MergeObject again for each pair, so the merge reaches down the whole hierarchy.
 * IsBaseScenePath stands apart and judges a path by its text alone, without looking at the disk.
 */
#include "platform/data/scene_base.h"

#include <vector>

#include "platform/data/json_tree.h"

namespace platform::detail {

using Type = json::Node::Type;

namespace {

// The writable counterpart of Node::Find. The pointer is lost once the object gains a member, so
// the merges look it up afresh for every key.
json::Node* Member(json::Node& n, std::string_view key) {
    for (auto& [k, v] : n.members)
        if (k == key) return &v;
    return nullptr;
}

// A missing key, a value that is not a string and an empty string all give an empty view. The view
// refers into the node and must not outlive its text.
std::string_view TextOf(const json::Node& n, std::string_view key) {
    const json::Node* v = n.Find(key);
    return v && v->type == Type::String ? std::string_view(v->text) : std::string_view();
}

// Components are matched by type, in order: the first of the scene's entries of a
// type changes the base's first component of that type, the second the second.
void MergeComponents(json::Node& base, const json::Node& own) {
    if (base.type != Type::Array || own.type != Type::Array) {
        base = own;
        return;
    }
    std::vector<bool> used(base.items.size(), false);
    for (const json::Node& c : own.items) {
        const std::string_view type = c.type == Type::Object ? TextOf(c, "type") : std::string_view();
        json::Node* match = nullptr;
        for (size_t i = 0; i < base.items.size() && !type.empty(); ++i)
            if (!used[i] && base.items[i].type == Type::Object && TextOf(base.items[i], "type") == type) {
                used[i] = true;
                match = &base.items[i];
                break;
            }
        if (!match) {
            base.items.push_back(c);
            continue;
        }
        for (const auto& [key, v] : c.members) {
            json::Node* mine = Member(*match, key);
            // "fields" is merged one level deep: base {speed: 2, size: 1} with own {speed: 5}
            // gives speed 5 and size 1. A field that is itself an object is replaced whole.
            if (key == "fields" && mine && mine->type == Type::Object && v.type == Type::Object) {
                for (const auto& [fk, fv] : v.members) {
                    if (json::Node* f = Member(*mine, fk))
                        *f = fv;
                    else
                        mine->members.emplace_back(fk, fv);
                }
            } else if (mine) {
                *mine = v;
            } else {
                match->members.emplace_back(key, v);
            }
        }
    }
}

} // namespace

void MergeObject(json::Node& base, const json::Node& own) {
    // When either side is not an object there is nothing to pair up, so the scene's value takes
    // over, along with its line number.
    if (base.type != Type::Object || own.type != Type::Object) {
        base = own;
        return;
    }
    for (const auto& [key, v] : own.members) {
        json::Node* mine = Member(base, key);
        if (!mine) {
            // New keys go to the end, so the base's own keys keep their order.
            base.members.emplace_back(key, v);
        } else if (key == "children") {
            MergeObjectList(*mine, v);
        } else if (key == "components") {
            MergeComponents(*mine, v);
        } else {
            *mine = v;
        }
    }
}

void MergeObjectList(json::Node& base, const json::Node& own) {
    // An empty array in the scene leaves the base's list as it is, while null replaces the list.
    if (base.type != Type::Array || own.type != Type::Array) {
        base = own;
        return;
    }
    // Each base object is changed by at most one entry, so two objects of one name stay two.
    std::vector<bool> used(base.items.size(), false);
    // The search stops at the entries the base began with, so an object appended below is not
    // matched by a later entry. Base [A, A] with three entries named A changes both and appends
    // the third.
    const size_t baseCount = base.items.size();
    for (const json::Node& o : own.items) {
        // An entry without a name, or one that is not an object, pairs with nothing and is
        // appended.
        const std::string_view name = o.type == Type::Object ? TextOf(o, "name") : std::string_view();
        bool merged = false;
        for (size_t i = 0; i < baseCount && !name.empty(); ++i)
            if (!used[i] && base.items[i].type == Type::Object && TextOf(base.items[i], "name") == name) {
                used[i] = true;
                MergeObject(base.items[i], o);
                merged = true;
                break;
            }
        if (!merged) base.items.push_back(o);
    }
}

bool IsBaseScenePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    // Refuses two dots anywhere, even inside a name such as "scenes/a..b.json".
    if (path.find("..") != std::string::npos) return false;
    if (path.rfind("scenes/", 0) != 0) return false;
    // "scenes/" and ".json" take 12 characters together, so at least one must stand between them:
    // "scenes/.json" is refused, "scenes/a.json" passes. The length test also keeps size() - 5
    // from wrapping below zero.
    return path.size() > 12 && path.compare(path.size() - 5, 5, ".json") == 0;
}

} // namespace platform::detail
