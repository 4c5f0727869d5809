#pragma once
// A scene or template file as validated, ready to be built into a world.
//
// The parser fills these from JSON and checks them against the registered
// component types, the templates and the assets on disk; the builder
// (scene_builder.h) turns them into objects. Nothing here refers to the JSON
// library, and a validated description never changes, so one can be handed
// from a loading thread to the main thread and built any number of times.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/math.h"
#include "platform/reflect/asset_ref.h"

namespace platform {

struct ComponentType;
struct FieldInfo;
struct TemplateDesc;

/// A reference written in a field: to an object by path, to a component on an
/// object, or to a template by name. Paths are resolved in the file that wrote them
/// (the scene, or the template for a template's own fields).
struct RefDesc {
    enum class Kind : uint8_t { None, Object, Component, Template };
    Kind kind = Kind::None;
    std::string target;                         // object path, or template name
    const ComponentType* component = nullptr;   // Component: the type looked for on the object
};

/// An asset named in a field.
struct AssetDesc {
    AssetKind kind = AssetKind::None;
    std::string name; // "" for none
};

struct FieldDesc;
/// A record written as {"field": value, ...}: the fields it sets; the others keep their defaults.
struct RecordDesc {
    std::vector<FieldDesc> fields;
};

/// One element of a field value. Rotations are kept as Euler degrees (Vec3).
using FieldElement =
    std::variant<std::monostate, bool, int32_t, float, std::string, Vec2, Vec3, Color, RefDesc, AssetDesc, RecordDesc>;

struct FieldDesc {
    const FieldInfo* field = nullptr;
    std::vector<FieldElement> values; // exactly one for a plain field; any number for an array
    int line = 0;
};

struct ComponentDesc {
    const ComponentType* type = nullptr;
    std::optional<bool> enabled;
    std::vector<FieldDesc> fields;
    int overrides = -1; // in a template instance: index of the template's component it changes, else -1
    int line = 0;
};

struct ObjectDesc {
    std::string name;
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position;
    std::optional<Vec3> rotation; // Euler degrees
    std::optional<Vec3> scale;
    /// Set for an instance of a template: the object is a copy of the template's root,
    /// changed by the values, components and children written here.
    const TemplateDesc* instanceOf = nullptr;
    bool overridesChild = false; // a child entry of an instance that changes the template's child of this name
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
    int line = 0;
};

struct TemplateDesc {
    std::string name; // the template's name: its file's path under templates/ without ".json"
    std::string file;
    ObjectDesc root;
    size_t objectCount = 1; // objects one copy creates, copies of other templates expanded
    int depth = 1;          // levels of objects in one copy, copies of other templates expanded
};

/// Limits on what content may expand to (each reported as a problem).
struct ContentLimits {
    static constexpr int kMaxObjectDepth = 64;         // levels of objects, template copies included
    static constexpr int kMaxTemplateNesting = 32;     // templates copying templates copying ...
    static constexpr size_t kMaxObjects = 200000;      // objects one scene or template copy creates
};

struct SceneDesc {
    std::string name;
    std::string file;
    std::vector<ObjectDesc> roots;
    /// Every template the scene builds or copies, its own templates' templates included.
    std::map<std::string, std::shared_ptr<const TemplateDesc>> templates;
    /// Every asset named by the scene or its templates (loaded before the scene is entered).
    std::vector<AssetDesc> assets;
    size_t objectCount = 0; // objects the scene creates, instances expanded
};

} // namespace platform
