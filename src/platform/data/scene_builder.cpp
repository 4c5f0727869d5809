/*
 * Builds a world's objects from a validated scene description in two passes. Run walks the roots
 * through Build, which creates objects and components at once but only queues their field values
 * in pending_; once the tree stands, Apply and Write work through that queue. Template copies go
 * through BuildCopy and Override, so a copy's writes are queued behind its template's and win. A
 * Scope records the roots a written path may start from, and each queued field carries the scope
 * its references are resolved in.
 */
#include "platform/data/scene_builder.h"

#include <deque>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"

namespace platform {
namespace {

// The objects a path in one file can reach: the scene's roots, or one copy of a template
// (whose root answers to the template's root name even when the copy was renamed).
struct Scope {
    // The names are views into the description's strings, so the description must outlive the
    // build. They hold the name the file wrote, which may differ from the object's present name.
    std::vector<std::pair<std::string_view, GameObject*>> roots;
};

// Depth first, the object itself before its children, so of several objects with one name the
// first in file order is found.
GameObject* FindByName(GameObject& o, std::string_view name) {
    if (o.Name() == name) return &o;
    for (Transform* c : o.GetTransform().Children())
        if (GameObject* hit = FindByName(c->Owner(), name)) return hit;
    return nullptr;
}

// Mirrors Resolve() in scene_parser.cpp, which checked every path this meets.
GameObject* Resolve(const Scope& scope, std::string_view path) {
    bool anchored = !path.empty() && path.front() == '/';
    if (anchored) path.remove_prefix(1);
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view tail = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Roots may share a name: when the rest of the path is not found under one, the next is tried.
    // "/Canvas/Play" splits into head "Canvas" and tail "Play".
    for (const auto& [name, root] : scope.roots) {
        if (name != head) continue;
        if (slash == std::string_view::npos) return root;
        if (Transform* t = root->GetTransform().Find(tail)) return &t->Owner();
    }
    // Only a bare name is searched for deeper down; a path with a slash had to match from a root.
    if (anchored || slash != std::string_view::npos) return nullptr;
    for (const auto& [name, root] : scope.roots) {
        // The root is compared by its scope name and its descendants by their real names, which
        // lets a renamed copy still be found by its template's own references.
        if (name == path) return root;
        for (Transform* c : root->GetTransform().Children())
            if (GameObject* hit = FindByName(c->Owner(), path)) return hit;
    }
    return nullptr;
}

// Holds the state of one build. The queue, scopes and counts only grow, so an instance is meant
// for a single Run.
class Builder {
public:
    Builder(World& world, const SceneDesc& scene, AssetRegistry& assets)
        : world_(world), scene_(scene), assets_(assets) {}

    SceneBuildResult Run() {
        for (const AssetDesc& a : scene_.assets) assets_.Load(a.kind, assets_.Resolve(a.kind, a.name));
        world_.BeginBatch();
        Scope& top = scopes_.emplace_back();
        top.roots.reserve(scene_.roots.size());
        for (const ObjectDesc& d : scene_.roots) {
            GameObject* o = Build(d, nullptr, top, false);
            // Added only after the root is built. Nothing resolves a path before the field pass,
            // and by then the list is complete.
            top.roots.emplace_back(d.name, o);
        }
        // Fields last, when every object they may name exists. Templates named here are built on
        // first use and add their own fields to the list: walk it by index.
        for (size_t i = 0; i < pending_.size(); ++i) {
            // Copied out, because Apply can build a template, which appends to pending_ and may
            // move its storage.
            Pending p = pending_[i];
            Apply(*p.component, *p.field, &p.field->field->Ref<char>(*p.component), *p.scope);
        }
        // Closed after the last field write, so an Awake held back by the batch also finds its
        // fields filled in.
        world_.EndBatch();
        return result_;
    }

private:
    struct Pending {
        Component* component;
        const FieldDesc* field;
        const Scope* scope;
    };

    GameObject* Build(const ObjectDesc& d, Transform* parent, Scope& scope, bool asTemplate) {
        if (d.instanceOf) return BuildCopy(d, parent, scope, asTemplate);
        GameObject* o = NewObject(d.name, parent, asTemplate);
        Place(d, *o);
        for (const ComponentDesc& cd : d.components) AddComponent(cd, *o, scope);
        // Children inherit asTemplate, so a whole tree is either in play or a template, never
        // mixed.
        for (const ObjectDesc& child : d.children) Build(child, &o->GetTransform(), scope, asTemplate);
        return o;
    }

    // A copy of a template: its objects with the template's own references, then what the
    // copy changes or adds, whose references are the enclosing file's.
    GameObject* BuildCopy(const ObjectDesc& d, Transform* parent, Scope& outer, bool asTemplate) {
        const TemplateDesc& t = *d.instanceOf;
        Scope& inner = scopes_.emplace_back();
        GameObject* root = Build(t.root, parent, inner, asTemplate);
        inner.roots.emplace_back(t.root.name, root);
        root->SetName(d.name);
        // Build has already queued the template's fields, so those queued here are applied later
        // and win: with speed 3 in the template and 5 in the copy, both are written and 5 stays.
        Override(d, *root, outer, asTemplate);
        return root;
    }

    void Override(const ObjectDesc& d, GameObject& o, Scope& outer, bool asTemplate) {
        Place(d, o);
        for (const ComponentDesc& cd : d.components) {
            // The index counts components in the order the template lists them and is used
            // directly on the object's list, so the two orders must agree. -1 means the component
            // is new.
            if (cd.overrides < 0 || static_cast<size_t>(cd.overrides) >= o.Components().size()) {
                AddComponent(cd, o, outer);
                continue;
            }
            Component* c = o.Components()[static_cast<size_t>(cd.overrides)];
            if (cd.enabled) c->SetEnabled(*cd.enabled);
            for (const FieldDesc& f : cd.fields) pending_.push_back({c, &f, &outer});
        }
        for (const ObjectDesc& child : d.children) {
            if (!child.overridesChild) {
                Build(child, &o.GetTransform(), outer, asTemplate);
                continue;
            }
            // Takes the first child of that name, the same one the parser matched the entry
            // against.
            for (Transform* t : o.GetTransform().Children())
                if (t->Owner().Name() == child.name) {
                    Override(child, t->Owner(), outer, asTemplate);
                    break;
                }
        }
    }

    GameObject* NewObject(const std::string& name, Transform* parent, bool asTemplate) {
        if (!asTemplate) {
            ++result_.objects;
            return &world_.CreateObject(name, parent);
        }
        // CreateTemplate is given no parent, so a template's child is attached in a second step.
        // Only objects in play are counted here; TemplateObject counts templates, one per tree.
        GameObject& o = world_.CreateTemplate(name);
        if (parent) o.GetTransform().SetParent(parent, false);
        return &o;
    }

    // Values the file left out are not touched, so on a copy they stay as the template set them.
    static void Place(const ObjectDesc& d, GameObject& o) {
        if (d.tag) o.SetTag(*d.tag);
        if (d.layer) o.SetLayer(*d.layer);
        Transform& t = o.GetTransform();
        if (d.position) t.SetLocalPosition(*d.position);
        if (d.rotation) t.SetLocalRotation(Quat::Euler(*d.rotation));
        if (d.scale) t.SetLocalScale(*d.scale);
        if (d.active) o.SetActive(*d.active);
    }

    void AddComponent(const ComponentDesc& cd, GameObject& o, Scope& scope) {
        Component* c = o.AddComponent(*cd.type);
        if (!c) return;
        if (cd.enabled) c->SetEnabled(*cd.enabled);
        for (const FieldDesc& f : cd.fields) pending_.push_back({c, &f, &scope});
    }

    // Builds a named template once and hands the same root to later fields. Build only queues
    // fields, so the root is in built_ before they are applied; two templates that name each other
    // therefore end after one build each.
    GameObject* TemplateObject(const std::string& name) {
        if (auto it = built_.find(name); it != built_.end()) return it->second;
        auto found = scene_.templates.find(name);
        if (found == scene_.templates.end()) return nullptr;
        const TemplateDesc& t = *found->second;
        Scope& scope = scopes_.emplace_back();
        GameObject* root = Build(t.root, nullptr, scope, true);
        scope.roots.emplace_back(t.root.name, root);
        built_.emplace(name, root);
        ++result_.templates;
        return root;
    }

    // Writes one field at `address` (in the component, or in a record the component holds).
    void Apply(Component& c, const FieldDesc& fd, void* address, const Scope& scope) {
        const FieldInfo& f = *fd.field;
        if (!f.isArray) {
            if (!fd.values.empty()) Write(c, f, address, fd.values.front(), scope);
            return;
        }
        // std::vector<bool> packs its elements and has no address for a single one, so it cannot
        // go through arrayAt and Write.
        if (f.kind == FieldKind::Bool) {
            auto& v = *static_cast<std::vector<bool>*>(address);
            v.clear();
            for (const FieldElement& e : fd.values) v.push_back(std::get<bool>(e));
            return;
        }
        if (!f.arrayResize || !f.arrayAt) return;
        // The array takes exactly the written length: a copy's list replaces the template's as a
        // whole, and an empty list empties it.
        f.arrayResize(address, fd.values.size());
        for (size_t i = 0; i < fd.values.size(); ++i) Write(c, f, f.arrayAt(address, i), fd.values[i], scope);
    }

    // The element must hold the alternative the parser stores for this kind, otherwise std::get
    // throws.
    void Write(Component& c, const FieldInfo& f, void* p, const FieldElement& e, const Scope& scope) {
        switch (f.kind) {
        case FieldKind::Bool: *static_cast<bool*>(p) = std::get<bool>(e); return;
        case FieldKind::Int: *static_cast<int32_t*>(p) = std::get<int32_t>(e); return;
        case FieldKind::Float: *static_cast<float*>(p) = std::get<float>(e); return;
        case FieldKind::String: *static_cast<std::string*>(p) = std::get<std::string>(e); return;
        case FieldKind::Vec2: *static_cast<Vec2*>(p) = std::get<Vec2>(e); return;
        case FieldKind::Vec3: *static_cast<Vec3*>(p) = std::get<Vec3>(e); return;
        case FieldKind::Color: *static_cast<Color*>(p) = std::get<Color>(e); return;
        case FieldKind::Rotation: *static_cast<Quat*>(p) = Quat::Euler(std::get<Vec3>(e)); return;
        case FieldKind::Object: {
            const RefDesc& r = std::get<RefDesc>(e);
            // Stays null for a reference of kind None, so writing null in a copy clears what the
            // template had set.
            GameObject* target = nullptr;
            if (r.kind == RefDesc::Kind::Object) target = Found(c, f, r, Resolve(scope, r.target));
            if (r.kind == RefDesc::Kind::Template) target = Found(c, f, r, TemplateObject(r.target));
            *static_cast<ObjectRef*>(p) = ObjectRef(target);
            return;
        }
        case FieldKind::Component: {
            const RefDesc& r = std::get<RefDesc>(e);
            Component* target = nullptr;
            if (r.kind == RefDesc::Kind::Component && r.component)
                if (GameObject* o = Found(c, f, r, Resolve(scope, r.target)))
                    for (Component* oc : o->Components())
                        if (oc->Alive() && oc->Type().IsA(*r.component)) {
                            target = oc;
                            break;
                        }
            static_cast<ComponentRefBase*>(p)->Reset(target);
            return;
        }
        case FieldKind::Asset: {
            const AssetDesc& a = std::get<AssetDesc>(e);
            // Asset<K> is a struct of one id, whatever K is.
            *static_cast<uint32_t*>(p) = a.name.empty() ? 0 : assets_.Resolve(a.kind, a.name);
            return;
        }
        case FieldKind::Record:
            // Member offsets count from the start of the record, which lets records nest: a record
            // at byte 40 with a member at offset 8 is written at byte 48. Members not listed keep
            // their value.
            for (const FieldDesc& m : std::get<RecordDesc>(e).fields)
                Apply(c, m, static_cast<char*>(p) + m.field->offset, scope);
            return;
        }
    }

    // Validation checked every reference, so a miss here means content changed under us.
    static GameObject* Found(Component& c, const FieldInfo& f, const RefDesc& r, GameObject* o) {
        if (!o)
            LOG_WARN("Scene: object '%s', component '%s', field '%s': '%s' was not found while building; "
                     "the field stays empty",
                     c.Object().Path().c_str(), c.Type().name.c_str(), f.name.c_str(), r.target.c_str());
        return o;
    }

    World& world_;
    const SceneDesc& scene_;
    AssetRegistry& assets_;
    std::deque<Scope> scopes_; // stable addresses: pending fields point at them
    std::vector<Pending> pending_;
    std::unordered_map<std::string, GameObject*> built_;
    SceneBuildResult result_;
};

} // namespace

SceneBuildResult BuildScene(World& world, const SceneDesc& scene, AssetRegistry& assets) {
    Builder b(world, scene, assets);
    return b.Run();
}

} // namespace platform
