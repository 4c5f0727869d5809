#pragma once
// Reflection: component types by name, their designer fields, their public
// methods and the game-wide values (static fields) they own.
//
// Scenes fill fields by name, buttons and scene events call methods by name,
// tween callbacks, delayed calls and messages find methods by name, and
// scenarios and the debug overlay read game-wide values as "Class.field".
// Each component registers itself once, next to its definition:
//
//   void LevelTimer::Describe(TypeBuilder<LevelTimer>& t) {
//       t.Field("timer", &LevelTimer::timer)
//        .Method("Pause", &LevelTimer::Pause)
//        .Static("isGamePaused", &LevelTimer::isGamePaused);
//   }
//   VELMORA_REGISTER_COMPONENT(LevelTimer)
//
// A field may also hold a plain struct (or a list of them) that describes its own
// fields the same way; scenes write it as {"field": value, ...}:
//
//   struct Wave {
//       std::vector<ObjectRef> members;
//       int32_t kills = 0;
//       static void Describe(RecordBuilder<Wave>& r) {
//           r.Field("members", &Wave::members).Field("kills", &Wave::kills);
//       }
//   };
//   t.Field("waves", &LevelTimer::waves);   // std::vector<Wave>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/reflect/asset_ref.h"
#include "platform/reflect/value.h"

namespace platform {

enum class FieldKind : uint8_t {
    Bool, Int, Float, String, Vec2, Vec3, Color,
    Rotation,   // a Quat member, written as Euler degrees
    Object,     // ObjectRef: an object of the scene or a template
    Component,  // ComponentRef<T>
    Asset,      // Asset<K>
    Record,     // a plain struct with a static Describe(RecordBuilder<R>&)
};
const char* FieldKindName(FieldKind kind);

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    bool isArray = false;                       // std::vector of the kind
    size_t offset = 0;                          // from the Component base
    const ComponentType* componentType = nullptr; // the referenced type, for Component fields
    AssetKind assetKind = AssetKind::None;
    // For array fields (the scene loader fills them): element count, resize, and the address
    // of element i (null for bool arrays, which are std::vector<bool>).
    size_t (*arraySize)(const void* vec) = nullptr;
    void (*arrayResize)(void* vec, size_t n) = nullptr;
    void* (*arrayAt)(void* vec, size_t i) = nullptr;
    /// Record fields: the record's own fields, their offsets from the start of one record.
    const std::vector<FieldInfo>* members = nullptr;

    template <class V>
    V& Ref(Component& c) const { return *reinterpret_cast<V*>(reinterpret_cast<char*>(&c) + offset); }
    template <class V>
    const V& Ref(const Component& c) const {
        return *reinterpret_cast<const V*>(reinterpret_cast<const char*>(&c) + offset);
    }
};

enum class ArgKind : uint8_t { None, Bool, Int, Float, String, Object };
const char* ArgKindName(ArgKind kind);

struct MethodInfo {
    std::string name;
    NameId id = kNoName;
    ArgKind arg = ArgKind::None;
    bool routine = false; // a coroutine: calling it starts a routine owned by the component
    std::function<void(Component&, const Value&)> call;
};

struct StaticInfo {
    std::string name;      // "Class.field"
    FieldKind kind = FieldKind::Int;
    void* address = nullptr;
    /// The value it had when registered, so a new run (a scenario) can start from it.
    Value initial;
};

/// Reflection data of one component type.
struct TypeInfo {
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
};

template <class R> class RecordBuilder;

namespace detail {
template <class V> struct FieldTraits;
template <> struct FieldTraits<bool> { static constexpr FieldKind kind = FieldKind::Bool; };
template <> struct FieldTraits<int32_t> { static constexpr FieldKind kind = FieldKind::Int; };
template <> struct FieldTraits<float> { static constexpr FieldKind kind = FieldKind::Float; };
template <> struct FieldTraits<std::string> { static constexpr FieldKind kind = FieldKind::String; };
template <> struct FieldTraits<Vec2> { static constexpr FieldKind kind = FieldKind::Vec2; };
template <> struct FieldTraits<Vec3> { static constexpr FieldKind kind = FieldKind::Vec3; };
template <> struct FieldTraits<Color> { static constexpr FieldKind kind = FieldKind::Color; };
template <> struct FieldTraits<Quat> { static constexpr FieldKind kind = FieldKind::Rotation; };
template <> struct FieldTraits<ObjectRef> { static constexpr FieldKind kind = FieldKind::Object; };
template <class T> struct FieldTraits<ComponentRef<T>> {
    static constexpr FieldKind kind = FieldKind::Component;
    using Target = T;
};
template <AssetKind K> struct FieldTraits<Asset<K>> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static constexpr AssetKind asset = K;
};

template <class V> struct IsVector : std::false_type {};
template <class V> struct IsVector<std::vector<V>> : std::true_type {};
template <class V> struct ElemOf { using type = V; };
template <class V> struct ElemOf<std::vector<V>> { using type = V; };

template <class A> struct ArgTraits;
template <> struct ArgTraits<bool> { static constexpr ArgKind kind = ArgKind::Bool; };
template <> struct ArgTraits<int32_t> { static constexpr ArgKind kind = ArgKind::Int; };
template <> struct ArgTraits<float> { static constexpr ArgKind kind = ArgKind::Float; };
template <> struct ArgTraits<std::string> { static constexpr ArgKind kind = ArgKind::String; };
template <> struct ArgTraits<const std::string&> { static constexpr ArgKind kind = ArgKind::String; };
template <> struct ArgTraits<std::string_view> { static constexpr ArgKind kind = ArgKind::String; };
template <> struct ArgTraits<ObjectRef> { static constexpr ArgKind kind = ArgKind::Object; };
template <> struct ArgTraits<GameObject*> { static constexpr ArgKind kind = ArgKind::Object; };

/// Converts a bound argument to the parameter type (numbers convert; others must match).
template <class A> A ArgAs(const Value& v);

/// A struct that describes its own fields (a record field's element type).
template <class V>
concept Record = std::is_class_v<V> && requires(RecordBuilder<V>& b) { V::Describe(b); };

template <class Elem>
constexpr FieldKind KindOf() {
    if constexpr (Record<Elem>) return FieldKind::Record;
    else return FieldTraits<Elem>::kind;
}
/// True when copies must point references held in a field of this element type at their own objects.
template <class Elem>
constexpr bool HoldsRefs() {
    return std::is_same_v<Elem, ObjectRef> || std::is_base_of_v<ComponentRefBase, Elem> || Record<Elem>;
}

/// The fields of record type R, described once.
template <class R>
const std::vector<FieldInfo>& RecordFields();

/// The description of a field of type V (or std::vector of one) at `offset` from its owner.
template <class V>
FieldInfo MakeField(const char* name, size_t offset) {
    FieldInfo f;
    f.name = name;
    f.offset = offset;
    using Elem = typename ElemOf<V>::type;
    f.isArray = IsVector<V>::value;
    f.kind = KindOf<Elem>();
    if constexpr (Record<Elem>) {
        f.members = &RecordFields<Elem>();
    } else {
        if constexpr (FieldTraits<Elem>::kind == FieldKind::Component)
            f.componentType = &TypeOf<typename FieldTraits<Elem>::Target>();
        if constexpr (FieldTraits<Elem>::kind == FieldKind::Asset) f.assetKind = FieldTraits<Elem>::asset;
    }
    if constexpr (IsVector<V>::value) {
        f.arraySize = [](const void* v) { return static_cast<const V*>(v)->size(); };
        f.arrayResize = [](void* v, size_t n) { static_cast<V*>(v)->resize(n); };
        if constexpr (!std::is_same_v<Elem, bool>)
            f.arrayAt = [](void* v, size_t i) -> void* { return &(*static_cast<V*>(v))[i]; };
    }
    return f;
}

/// Points the references inside one record (nested records included) at the copies.
void RemapRecordRefs(void* record, const std::vector<FieldInfo>& members, const RefRemap& remap);

void AddRefSlot(ComponentType& type, size_t offset, RefRemapFn fn);
TypeInfo& InfoOf(ComponentType& type);
void AddStatic(StaticInfo info);
void RegisterType(ComponentType& type, const char* sceneName);
} // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type, T& prototype) : type_(type), proto_(prototype) {}

    /// A designer field (or std::vector of one) filled from scenes by this exact name.
    template <class V>
    TypeBuilder& Field(const char* name, V T::*member) {
        FieldInfo f = detail::MakeField<V>(name, Offset(member));
        if constexpr (detail::HoldsRefs<typename detail::ElemOf<V>::type>())
            detail::AddRefSlot(type_, f.offset, &RemapField<V>);
        detail::InfoOf(type_).fields.push_back(std::move(f));
        return *this;
    }

    /// A public method with no argument, bound by this exact name.
    TypeBuilder& Method(const char* name, void (T::*fn)()) {
        return AddMethod(name, ArgKind::None, [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); });
    }
    /// A public method with one argument (bool, int, float, string or object).
    template <class A>
    TypeBuilder& Method(const char* name, void (T::*fn)(A)) {
        return AddMethod(name, detail::ArgTraits<A>::kind, [fn](Component& c, const Value& v) {
            (static_cast<T&>(c).*fn)(detail::ArgAs<std::remove_cvref_t<A>>(v));
        });
    }
    /// A routine started by name (StartRoutine("name")); stopped by the same name.
    TypeBuilder& Method(const char* name, Routine (T::*fn)()) {
        MethodInfo& m = AddMethodInfo(name, ArgKind::None);
        m.routine = true;
        m.call = [fn, n = std::string(name)](Component& c, const Value&) {
            c.StartRoutine((static_cast<T&>(c).*fn)(), n);
        };
        return *this;
    }
    template <class A>
    TypeBuilder& Method(const char* name, Routine (T::*fn)(A)) {
        MethodInfo& m = AddMethodInfo(name, detail::ArgTraits<A>::kind);
        m.routine = true;
        m.call = [fn, n = std::string(name)](Component& c, const Value& v) {
            c.StartRoutine((static_cast<T&>(c).*fn)(detail::ArgAs<std::remove_cvref_t<A>>(v)), n);
        };
        return *this;
    }

    /// A game-wide value, read and written by scenarios and the overlay as "<Type>.<name>".
    template <class V>
    TypeBuilder& Static(const char* name, V* address) {
        StaticInfo s;
        s.name = type_.name + "." + name;
        s.kind = detail::FieldTraits<V>::kind;
        s.address = address;
        if constexpr (std::is_constructible_v<Value, V>) s.initial = Value(*address);
        detail::AddStatic(std::move(s));
        return *this;
    }

    /// Declares the registered base class, whose fields and methods this type inherits.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        type_.base = &TypeOf<B>();
        return *this;
    }

private:
    template <class V>
    size_t Offset(V T::*member) const {
        const Component& base = proto_;
        return static_cast<size_t>(reinterpret_cast<const char*>(&(proto_.*member)) -
                                   reinterpret_cast<const char*>(&base));
    }

    template <class V>
    static void RemapField(Component& c, size_t offset, const RefRemap& remap) {
        V& field = *reinterpret_cast<V*>(reinterpret_cast<char*>(&c) + offset);
        auto one = [&remap](auto& ref) {
            using R = std::remove_cvref_t<decltype(ref)>;
            if constexpr (std::is_same_v<R, ObjectRef>) {
                if (GameObject* raw = ref.Get()) ref = ObjectRef(remap.MapObject(raw));
            } else if constexpr (detail::Record<R>) {
                detail::RemapRecordRefs(&ref, detail::RecordFields<R>(), remap);
            } else {
                if (Component* raw = ref.GetComponent()) ref.Reset(remap.MapComponent(raw));
            }
        };
        if constexpr (detail::IsVector<V>::value)
            for (auto& r : field) one(r);
        else
            one(field);
    }

    TypeBuilder& AddMethod(const char* name, ArgKind arg, std::function<void(Component&, const Value&)> call) {
        AddMethodInfo(name, arg).call = std::move(call);
        return *this;
    }
    MethodInfo& AddMethodInfo(const char* name, ArgKind arg) {
        MethodInfo m;
        m.name = name;
        m.id = InternName(name);
        m.arg = arg;
        auto& methods = detail::InfoOf(type_).methods;
        methods.push_back(std::move(m));
        return methods.back();
    }

    ComponentType& type_;
    T& proto_;
};

/// Describes the fields of a record type R (see the top of this file).
template <class R>
class RecordBuilder {
public:
    RecordBuilder(std::vector<FieldInfo>& fields, const R& prototype) : fields_(fields), proto_(prototype) {}

    template <class V>
    RecordBuilder& Field(const char* name, V R::*member) {
        const size_t offset = static_cast<size_t>(reinterpret_cast<const char*>(&(proto_.*member)) -
                                                  reinterpret_cast<const char*>(&proto_));
        fields_.push_back(detail::MakeField<V>(name, offset));
        return *this;
    }

private:
    std::vector<FieldInfo>& fields_;
    const R& proto_;
};

template <class R>
const std::vector<FieldInfo>& detail::RecordFields() {
    static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> out;
        R prototype; // measures field offsets
        RecordBuilder<R> builder(out, prototype);
        R::Describe(builder);
        return out;
    }();
    return fields;
}

/// Registers T under `sceneName` with the fields, methods and values its Describe gives.
template <class T>
bool RegisterComponent(const char* sceneName) {
    ComponentType& type = TypeOf<T>();
    detail::RegisterType(type, sceneName);
    if constexpr (requires(TypeBuilder<T>& b) { T::Describe(b); }) {
        T prototype; // measures field offsets; never enters a world
        TypeBuilder<T> builder(type, prototype);
        T::Describe(builder);
    }
    return true;
}

#define VELMORA_REGISTER_COMPONENT_AS(Class, SceneName) \
    [[maybe_unused]] static const bool velmora_registered_##Class = ::platform::RegisterComponent<Class>(SceneName);
#define VELMORA_REGISTER_COMPONENT(Class) VELMORA_REGISTER_COMPONENT_AS(Class, #Class)

// ---- look-ups ----

/// The registered type with this scene name, or nullptr.
const ComponentType* FindComponentType(std::string_view name);
std::span<ComponentType* const> RegisteredTypes();
/// Field by exact name on the type or its registered bases; nullptr if none.
const FieldInfo* FindField(const ComponentType& type, std::string_view name);
/// Method by exact name on the type or its registered bases; nullptr if none.
const MethodInfo* FindMethod(const ComponentType& type, std::string_view name);
/// Every field of the type, bases first.
void CollectFields(const ComponentType& type, std::vector<const FieldInfo*>& out);
/// A game-wide value by "Class.field"; nullptr if none.
StaticInfo* FindStatic(std::string_view qualifiedName);
std::span<StaticInfo> AllStatics();
/// Puts every game-wide value back to the value it had when registered (a new run).
void ResetStatics();

// ---- calls by name ----

/// Calls `method` on `c`. False (and nothing called) when the type has no such method or the
/// argument does not fit; `error`, when given, says which.
bool CallMethod(Component& c, std::string_view method, const Value& arg = {}, std::string* error = nullptr);
/// Calls `method` on every component of `object` that has it; returns how many answered.
int SendMessage(GameObject& object, std::string_view method, const Value& arg = {});
/// Calls `method` on every component of `object` and of each of its parents that has it.
int SendMessageUpwards(GameObject& object, std::string_view method, const Value& arg = {});
/// Starts the routine method `method` of `c` by name. False when there is none.
bool StartRoutineByName(Component& c, std::string_view method, const Value& arg = {});
/// Calls `method` of `c` after `delay` seconds of scaled time (a delayed call by name).
bool Invoke(Component& c, std::string_view method, float delay);
/// Cancels the delayed calls of `method` on `c`.
void CancelInvoke(Component& c, std::string_view method);

// ---- values ----

Value GetFieldValue(const Component& c, const FieldInfo& f);
/// Writes a scalar field (bool, int, float, string, vectors, colour, rotation as Euler, object).
/// False with `error` set when the value's type does not fit.
bool SetFieldValue(Component& c, const FieldInfo& f, const Value& v, std::string* error = nullptr);
Value GetStaticValue(const StaticInfo& s);
bool SetStaticValue(StaticInfo& s, const Value& v, std::string* error = nullptr);

} // namespace platform
