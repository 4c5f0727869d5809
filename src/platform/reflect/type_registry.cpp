/*
 * Keeps the process-wide tables of component types, their fields and methods, and static
 * variables, and uses them to find, read, write and call things by name. Registration fills the
 * tables; field and method lookups then climb from a type through its bases. Data travels as a
 * Value: ToInt, ToFloat and Fits decide which conversions pass, ArgAs unpacks arguments, and
 * WriteScalar stores into component fields and statics alike. Calls by name find the method, check
 * the argument against its kind, then run its stored call at once or through the world's routines.
 */
#include "platform/reflect/type_registry.h"

#include <cmath>
#include <deque>
#include <memory>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace platform {
namespace {

struct Registry {
    std::vector<ComponentType*> types;
    // A deque, because ComponentType::reflection points at its elements and emplace_back on a
    // deque leaves existing ones in place; a vector would move them as it grows.
    std::deque<TypeInfo> infos;
    // Growing this vector moves its elements, so a pointer from FindStatic or a span from
    // AllStatics must not be kept across a later AddStatic.
    std::vector<StaticInfo> statics;
};

// Built on the first call, so registrations that run during static initialisation find it ready
// whatever the order of the source files.
Registry& R() {
    static Registry r;
    return r;
}

// Tries the most derived type first, so its field or method hides one of the same name in a base.
// Types without reflection data are passed over, not treated as the end of the chain.
template <class F>
const auto* FindInChain(const ComponentType& type, F&& pick) {
    for (const ComponentType* t = &type; t; t = t->base)
        if (t->reflection)
            if (const auto* hit = pick(*static_cast<const TypeInfo*>(t->reflection))) return hit;
    // The null is given pick's own return type, since a bare nullptr would not match the pointer
    // type deduced from the other return.
    return decltype(pick(std::declval<const TypeInfo&>()))(nullptr);
}

// Accepts float and int, but not bool. An int beyond 2^24 may be rounded: 16777217 becomes
// 16777216. The comma form used here and below assigns first and then returns true.
bool ToFloat(const Value& v, float& out) {
    if (auto* f = std::get_if<float>(&v)) return out = *f, true;
    if (auto* i = std::get_if<int32_t>(&v)) return out = static_cast<float>(*i), true;
    return false;
}

bool ToInt(const Value& v, int32_t& out) {
    if (auto* i = std::get_if<int32_t>(&v)) return out = *i, true;
    if (auto* f = std::get_if<float>(&v)) {
        // The floor test refuses 3.5 and also NaN, which equals nothing; infinity equals its own
        // floor and needs the second test. 3.0 passes and becomes 3.
        if (std::floor(*f) != *f || !std::isfinite(*f)) return false;
        out = static_cast<int32_t>(*f);
        return true;
    }
    return false;
}

// Must be asked before a method's call, because ArgAs turns a mismatch into a default value
// without a word. A monostate value fits only None and Object, where it means no object.
bool Fits(ArgKind kind, const Value& v) {
    switch (kind) {
    case ArgKind::None: return true; // an extra argument is ignored, as a button bound without one
    case ArgKind::Bool: return std::holds_alternative<bool>(v);
    case ArgKind::Int: { int32_t i; return ToInt(v, i); }
    case ArgKind::Float: { float f; return ToFloat(v, f); }
    case ArgKind::String: return std::holds_alternative<std::string>(v);
    case ArgKind::Object: return std::holds_alternative<ObjectRef>(v) || std::holds_alternative<std::monostate>(v);
    }
    return false;
}

// Adapts a stored MethodInfo to the callback form CallLater takes. data is the pointer Invoke
// passed, so it must still be valid when the delay ends; the empty Value is enough because Invoke
// admits only methods without an argument.
void CallLaterThunk(Component& c, const void* data) {
    static_cast<const MethodInfo*>(data)->call(c, Value{});
}

} // namespace

const char* FieldKindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::Bool: return "bool";
    case FieldKind::Int: return "int";
    case FieldKind::Float: return "float";
    case FieldKind::String: return "string";
    case FieldKind::Vec2: return "vector2";
    case FieldKind::Vec3: return "vector3";
    case FieldKind::Color: return "colour";
    case FieldKind::Rotation: return "rotation";
    case FieldKind::Object: return "object";
    case FieldKind::Component: return "component";
    case FieldKind::Asset: return "asset";
    case FieldKind::Record: return "record";
    }
    // Reached only by a value outside the enum. The switch has no default, which lets a compiler
    // point out an enumerator that was left out.
    return "?";
}

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
    case ArgKind::None: return "none";
    case ArgKind::Bool: return "bool";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "string";
    case ArgKind::Object: return "object";
    }
    return "?";
}

const char* AssetKindName(AssetKind kind) {
    switch (kind) {
    case AssetKind::None: return "none";
    case AssetKind::Sound: return "sound";
    case AssetKind::Sprite: return "sprite";
    case AssetKind::Texture: return "texture";
    case AssetKind::Material: return "material";
    case AssetKind::AnimationSet: return "animation set";
    case AssetKind::Curve: return "curve";
    case AssetKind::Mesh: return "mesh";
    case AssetKind::Font: return "font";
    case AssetKind::PoseClips: return "pose clips";
    // Count names no asset kind, so it shares the answer for unknown values.
    case AssetKind::Count: break;
    }
    return "?";
}

namespace detail {

// The ArgAs family never fails: a value of the wrong type gives false, zero, an empty string or a
// null reference.
template <> bool ArgAs<bool>(const Value& v) {
    auto* b = std::get_if<bool>(&v);
    return b && *b;
}
template <> int32_t ArgAs<int32_t>(const Value& v) {
    // ToInt leaves i alone when it refuses, so 2.5 yields 0 here, not 2.
    int32_t i = 0;
    ToInt(v, i);
    return i;
}
template <> float ArgAs<float>(const Value& v) {
    float f = 0;
    ToFloat(v, f);
    return f;
}
template <> std::string ArgAs<std::string>(const Value& v) {
    auto* s = std::get_if<std::string>(&v);
    return s ? *s : std::string();
}
// The view points into the string held by v, so a method that keeps the text beyond the call has
// to copy it.
template <> std::string_view ArgAs<std::string_view>(const Value& v) {
    auto* s = std::get_if<std::string>(&v);
    return s ? std::string_view(*s) : std::string_view();
}
template <> ObjectRef ArgAs<ObjectRef>(const Value& v) {
    auto* o = std::get_if<ObjectRef>(&v);
    return o ? *o : ObjectRef();
}
template <> GameObject* ArgAs<GameObject*>(const Value& v) {
    auto* o = std::get_if<ObjectRef>(&v);
    return o ? o->Get() : nullptr;
}

// Points the object and component references inside a record at their mapped counterparts, going
// down into nested records. Member offsets count from the start of the record that directly holds
// them, which is why each level passes its own base address.
void RemapRecordRefs(void* record, const std::vector<FieldInfo>& members, const RefRemap& remap) {
    for (const FieldInfo& m : members) {
        if (m.kind != FieldKind::Object && m.kind != FieldKind::Component && m.kind != FieldKind::Record) continue;
        void* at = static_cast<char*>(record) + m.offset;
        // A plain member is handled as an array of one whose element lies at the member's own
        // address.
        const size_t n = m.isArray ? m.arraySize(at) : 1;
        for (size_t i = 0; i < n; ++i) {
            void* e = m.isArray ? m.arrayAt(at, i) : at;
            if (m.kind == FieldKind::Object) {
                auto& ref = *static_cast<ObjectRef*>(e);
                // A reference that resolves to nothing is left as it is and never reaches the
                // mapper.
                if (GameObject* raw = ref.Get()) ref = ObjectRef(remap.MapObject(raw));
            } else if (m.kind == FieldKind::Component) {
                auto& ref = *static_cast<ComponentRefBase*>(e);
                if (Component* raw = ref.GetComponent()) ref.Reset(remap.MapComponent(raw));
            } else {
                RemapRecordRefs(e, *m.members, remap);
            }
        }
    }
}

void AddRefSlot(ComponentType& type, size_t offset, RefRemapFn fn) { type.refSlots.push_back({offset, fn}); }

// Creates the TypeInfo on first request and returns the same one afterwards. The casts of
// reflection elsewhere rely on it being set to a TypeInfo here.
TypeInfo& InfoOf(ComponentType& type) {
    if (!type.reflection) type.reflection = &R().infos.emplace_back();
    return *static_cast<TypeInfo*>(type.reflection);
}

void AddStatic(StaticInfo info) {
    for (StaticInfo& s : R().statics)
        if (s.name == info.name) return; // registered twice (two builds of one type): keep the first
    R().statics.push_back(std::move(info));
}

void RegisterType(ComponentType& type, const char* sceneName) {
    // Renaming comes first because the clash check below compares type.name with the names already
    // listed.
    RenameComponentType(type, sceneName);
    // Called for its side effect: a type with no described fields or methods still gets a
    // TypeInfo.
    InfoOf(type);
    for (ComponentType* t : R().types)
        if (t == &type) return;
    for (ComponentType* t : R().types)
        if (t->name == type.name)
            LOG_ERROR("Reflection: two component types are registered as '%s'; scenes get the first", sceneName);
    // A type with a clashing name is listed all the same; FindComponentType scans in order and so
    // returns the earlier one.
    R().types.push_back(&type);
}

} // namespace detail

const ComponentType* FindComponentType(std::string_view name) {
    for (ComponentType* t : R().types)
        if (t->name == name) return t;
    return nullptr;
}

std::span<ComponentType* const> RegisteredTypes() { return R().types; }

const FieldInfo* FindField(const ComponentType& type, std::string_view name) {
    return FindInChain(type, [name](const TypeInfo& info) -> const FieldInfo* {
        for (const FieldInfo& f : info.fields)
            if (f.name == name) return &f;
        return nullptr;
    });
}

const MethodInfo* FindMethod(const ComponentType& type, std::string_view name) {
    NameId id = FindName(name);
    // A name without an id cannot belong to a method, so the climb is skipped. Otherwise methods
    // are compared by id, not by text.
    if (id == kNoName) return nullptr;
    return FindInChain(type, [id](const TypeInfo& info) -> const MethodInfo* {
        for (const MethodInfo& m : info.methods)
            if (m.id == id) return &m;
        return nullptr;
    });
}

// Recursing before adding puts base fields ahead of derived ones. out is appended to, not cleared,
// and a hidden base field is listed along with the one that hides it.
void CollectFields(const ComponentType& type, std::vector<const FieldInfo*>& out) {
    if (type.base) CollectFields(*type.base, out);
    if (type.reflection)
        for (const FieldInfo& f : static_cast<const TypeInfo*>(type.reflection)->fields) out.push_back(&f);
}

StaticInfo* FindStatic(std::string_view name) {
    for (StaticInfo& s : R().statics)
        if (s.name == name) return &s;
    return nullptr;
}

std::span<StaticInfo> AllStatics() { return R().statics; }

void ResetStatics() {
    // A static whose initial value is monostate has nothing to go back to and keeps its current
    // value.
    for (StaticInfo& s : R().statics)
        if (!std::holds_alternative<std::monostate>(s.initial)) SetStaticValue(s, s.initial);
}

// False means nothing was called, with the reason in error if the caller passed one.
bool CallMethod(Component& c, std::string_view method, const Value& arg, std::string* error) {
    const MethodInfo* m = FindMethod(c.Type(), method);
    if (!m) {
        if (error) *error = "no public method '" + std::string(method) + "' on " + c.Type().name;
        return false;
    }
    if (!Fits(m->arg, arg)) {
        if (error)
            *error = c.Type().name + "." + m->name + " takes " + ArgKindName(m->arg) + ", not " +
                     ValueTypeName(arg);
        return false;
    }
    m->call(c, arg);
    return true;
}

int SendMessage(GameObject& object, std::string_view method, const Value& arg) {
    if (FindName(method) == kNoName) return 0; // no type has such a method
    int answered = 0;
    // Handlers may add components: index loop over a size read each time.
    for (size_t i = 0; i < object.Components().size(); ++i) {
        // Fetched by index on each turn, since a handler that adds a component may move the list;
        // one added behind the current index gets the message in this same pass.
        Component* c = object.Components()[i];
        // An earlier handler in this loop may have ended this component.
        if (!c->Alive()) continue;
        const MethodInfo* m = FindMethod(c->Type(), method);
        // Unlike CallMethod, a missing method or unfit argument is no error here; the component
        // just does not count as having answered.
        if (!m || !Fits(m->arg, arg)) continue;
        m->call(*c, arg);
        ++answered;
    }
    return answered;
}

int SendMessageUpwards(GameObject& object, std::string_view method, const Value& arg) {
    int answered = 0;
    ObjectRef next(&object);
    while (GameObject* o = next.Get()) {
        Transform* parent = o->GetTransform().Parent();
        // The parent is noted before the handlers run, as they may move or destroy this object. It
        // is held as an ObjectRef and resolved on the next turn, where null ends the climb; a root
        // leaves an empty one.
        next = parent ? ObjectRef(&parent->Owner()) : ObjectRef();
        answered += SendMessage(*o, method, arg);
    }
    return answered;
}

bool StartRoutineByName(Component& c, std::string_view method, const Value& arg) {
    const MethodInfo* m = FindMethod(c.Type(), method);
    if (!m || !m->routine) {
        // The length is passed with %.*s because a string_view need not end in a null character.
        LOG_WARN("%s on '%s': no routine named '%.*s'; nothing started", c.Type().name.c_str(),
                 c.Object().Path().c_str(), static_cast<int>(method.size()), method.data());
        return false;
    }
    // An argument of the wrong kind stops the start without a log line, unlike an unknown name.
    if (!Fits(m->arg, arg)) return false;
    m->call(c, arg);
    return true;
}

bool Invoke(Component& c, std::string_view method, float delay) {
    const MethodInfo* m = FindMethod(c.Type(), method);
    // No argument is stored with a delayed call, so a method that wants one is refused now, not
    // when the delay ends.
    if (!m || m->arg != ArgKind::None) {
        LOG_WARN("%s on '%s': no public method '%.*s' without arguments to call later", c.Type().name.c_str(),
                 c.Object().Path().c_str(), static_cast<int>(method.size()), method.data());
        return false;
    }
    if (!c.Alive()) return false;
    // m travels as the data CallLaterThunk reads back, and m->id labels the entry so that
    // CancelInvoke can stop it by name.
    c.GetWorld().Routines().CallLater(c, delay, false, &CallLaterThunk, m, m->id);
    return true;
}

void CancelInvoke(Component& c, std::string_view method) {
    NameId id = FindName(method);
    if (id != kNoName) c.GetWorld().Routines().StopNamed(c, id);
}

Value GetFieldValue(const Component& c, const FieldInfo& f) {
    // An empty Value stands for what a Value does not carry here: arrays, assets and records.
    if (f.isArray) return {};
    switch (f.kind) {
    case FieldKind::Bool: return f.Ref<bool>(c);
    case FieldKind::Int: return f.Ref<int32_t>(c);
    case FieldKind::Float: return f.Ref<float>(c);
    case FieldKind::String: return f.Ref<std::string>(c);
    case FieldKind::Vec2: return f.Ref<Vec2>(c);
    case FieldKind::Vec3: return f.Ref<Vec3>(c);
    case FieldKind::Color: return f.Ref<Color>(c);
    // Read out as Euler angles, the same form WriteScalar takes for a rotation, so a value read
    // here can be written back.
    case FieldKind::Rotation: return f.Ref<Quat>(c).EulerAngles();
    case FieldKind::Object: return f.Ref<ObjectRef>(c);
    // A component reference is reported as the object that owns the component, so the result does
    // not say which component it was.
    case FieldKind::Component: {
        Component* target = f.Ref<ComponentRefBase>(c).GetComponent();
        return target ? Value(ObjectRef(&target->Object())) : Value(ObjectRef());
    }
    case FieldKind::Asset:
    case FieldKind::Record: return {};
    }
    return {};
}

namespace {

// address must point at an object of the type that belongs to kind, as the casts depend on nothing
// else. On failure the target keeps its old value.
bool WriteScalar(void* address, FieldKind kind, const Value& v, std::string* error) {
    auto fail = [&](const char* want) {
        if (error) *error = std::string("expected ") + want + ", got " + ValueTypeName(v);
        return false;
    };
    switch (kind) {
    case FieldKind::Bool:
        if (auto* b = std::get_if<bool>(&v)) return *static_cast<bool*>(address) = *b, true;
        return fail("bool");
    case FieldKind::Int: {
        int32_t i;
        if (ToInt(v, i)) return *static_cast<int32_t*>(address) = i, true;
        return fail("int");
    }
    case FieldKind::Float: {
        float f;
        if (ToFloat(v, f)) return *static_cast<float*>(address) = f, true;
        return fail("float");
    }
    case FieldKind::String:
        if (auto* s = std::get_if<std::string>(&v)) return *static_cast<std::string*>(address) = *s, true;
        return fail("string");
    case FieldKind::Vec2:
        if (auto* p = std::get_if<Vec2>(&v)) return *static_cast<Vec2*>(address) = *p, true;
        return fail("vector2");
    case FieldKind::Vec3:
        if (auto* p = std::get_if<Vec3>(&v)) return *static_cast<Vec3*>(address) = *p, true;
        return fail("vector3");
    case FieldKind::Color:
        if (auto* p = std::get_if<Color>(&v)) return *static_cast<Color*>(address) = *p, true;
        return fail("colour");
    case FieldKind::Rotation:
        if (auto* p = std::get_if<Vec3>(&v)) return *static_cast<Quat*>(address) = Quat::Euler(*p), true;
        return fail("Euler angles (vector3)");
    case FieldKind::Object:
        if (auto* o = std::get_if<ObjectRef>(&v)) return *static_cast<ObjectRef*>(address) = *o, true;
        // Monostate clears the reference, matching Fits, which lets it pass as an object argument.
        if (std::holds_alternative<std::monostate>(v)) return *static_cast<ObjectRef*>(address) = {}, true;
        return fail("object");
    case FieldKind::Component:
    case FieldKind::Asset:
        if (error) *error = "component and asset references are set by the scene loader";
        return false;
    case FieldKind::Record:
        if (error) *error = "records are set by the scene loader";
        return false;
    }
    return false;
}

} // namespace

bool SetFieldValue(Component& c, const FieldInfo& f, const Value& v, std::string* error) {
    if (f.isArray) {
        if (error) *error = "arrays are set by the scene loader";
        return false;
    }
    // Ref<char> serves only to get the field's address; WriteScalar casts it back to the type that
    // f.kind names.
    return WriteScalar(&f.Ref<char>(c), f.kind, v, error);
}

Value GetStaticValue(const StaticInfo& s) {
    switch (s.kind) {
    case FieldKind::Bool: return *static_cast<bool*>(s.address);
    case FieldKind::Int: return *static_cast<int32_t*>(s.address);
    case FieldKind::Float: return *static_cast<float*>(s.address);
    case FieldKind::String: return *static_cast<std::string*>(s.address);
    case FieldKind::Vec2: return *static_cast<Vec2*>(s.address);
    case FieldKind::Vec3: return *static_cast<Vec3*>(s.address);
    case FieldKind::Color: return *static_cast<Color*>(s.address);
    case FieldKind::Object: return *static_cast<ObjectRef*>(s.address);
    // Kinds not listed above read as an empty Value.
    default: return {};
    }
}

// Follows the same conversions as component fields: an int static given 3.0 becomes 3, and 3.5 is
// refused.
bool SetStaticValue(StaticInfo& s, const Value& v, std::string* error) {
    return WriteScalar(s.address, s.kind, v, error);
}

} // namespace platform
