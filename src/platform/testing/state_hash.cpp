/*
 * Reduces a world, and optionally a store, to one 64-bit number, or to a text listing of the same
 * values. A single template, Walk, decides what counts and in which order: clock, random state,
 * store writes, game-wide values, then each live object with its transform and components. It
 * feeds the values to a sink, either Hasher, which mixes them into the number, or Lister, which
 * writes them out. Component fields are reached through reflection data, with records and arrays
 * unfolded down to plain values. Both sinks must offer the same methods, and a change to Walk's
 * order or contents changes both results.
 */
#include "platform/testing/state_hash.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/component_type.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/store/store.h"

namespace platform {
namespace {

// Sink that folds each value into a running 64-bit FNV-1a hash. Order matters: the same values fed
// in another sequence give another result.
class Hasher {
public:
    // Each byte is xored in before the multiply, as FNV-1a requires. Numbers go in as they lie in
    // memory, so the result depends on the machine's byte order.
    void Bytes(const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 0x100000001b3ull;
    }
    void U64(uint64_t v) { Bytes(&v, sizeof v); }
    void U32(uint32_t v) { Bytes(&v, sizeof v); }
    void Bool(bool v) { U32(v ? 1u : 0u); }
    // -0 and +0 compare equal and every NaN is one value to the game; fold them so.
    void Float(float f) {
        if (f == 0.0f) f = 0.0f;
        U32(f != f ? 0x7fc00000u : std::bit_cast<uint32_t>(f));
    }
    void Double(double d) {
        if (d == 0.0) d = 0.0;
        U64(d != d ? 0x7ff8000000000000ull : std::bit_cast<uint64_t>(d));
    }
    void Vec(Vec3 v) { Float(v.x), Float(v.y), Float(v.z); }
    // The length goes first so that neighbouring strings cannot run together: "ab" then "c" hashes
    // differently from "a" then "bc", and an empty string still changes the hash.
    void Text(const std::string& s) {
        U64(s.size());
        Bytes(s.data(), s.size());
    }
    // Where the next values come from; only the listing shows it.
    void Label(const std::string&) {}
    // Empty as well: Walk passes the serial and name again as values, and those are what count.
    void Object(const GameObject&) {}
    uint64_t Value() const { return h_; }

private:
    uint64_t h_ = 0xcbf29ce484222325ull;
};

// The same walk written out as text, one value a line under its object and field, floats
// in exact hexadecimal form, so two listings can be compared line by line.
class Lister {
public:
    void U64(uint64_t v) { Line(std::to_string(v)); }
    void U32(uint32_t v) { Line(std::to_string(v)); }
    void Bool(bool v) { Line(v ? "true" : "false"); }
    // %a writes the exact binary value, so floats differing in the last bit give different lines.
    // Unlike Hasher, this keeps the sign of zero: -0 and +0 list differently yet hash alike.
    void Float(float f) {
        char b[48];
        std::snprintf(b, sizeof b, "%a", static_cast<double>(f));
        Line(b);
    }
    void Double(double d) {
        char b[48];
        std::snprintf(b, sizeof b, "%a", d);
        Line(b);
    }
    void Vec(Vec3 v) { Float(v.x), Float(v.y), Float(v.z); }
    void Text(const std::string& s) { Line('"' + s + '"'); }
    void Label(const std::string& l) { label_ = l; }
    // Starts an object's section; the label is cleared so that none carries over from the object
    // before.
    void Object(const GameObject& o) {
        out_ += "object " + std::to_string(o.Serial()) + " " + o.Name() + "\n";
        label_.clear();
    }
    // Moves the text out, so call it once, after the walk.
    std::string Take() { return std::move(out_); }

private:
    void Line(const std::string& v) {
        out_ += "  ";
        out_ += label_;
        out_ += " = ";
        out_ += v;
        out_ += '\n';
    }
    std::string label_;
    std::string out_;
};

// References are recorded by serial, not by address, since addresses change from run to run. 0
// stands for no object.
uint64_t SerialOf(const GameObject* o) { return o ? o->Serial() : 0; }

template <class Sink>
void HashValue(Sink& h, const FieldInfo& f, const void* at);

// Feeds a record's members in their listed order, each offset counted from the start of the
// record. Calls HashValue, which comes back here for a record inside a record.
template <class Sink>
void HashRecord(Sink& h, const std::vector<FieldInfo>& members, const void* record) {
    for (const FieldInfo& m : members) {
        const void* at = static_cast<const char*>(record) + m.offset;
        if (m.isArray) {
            const size_t n = m.arraySize(at);
            // The count keeps neighbouring arrays apart: {1,2},{3} and {1},{2,3} hold the same
            // elements but feed 2,1,2,1,3 and 1,1,2,2,3.
            h.U64(n);
            void* vec = const_cast<void*>(at);
            // std::vector<bool> may pack its elements into bits, which have no address to hand to
            // HashValue, so they are read by iteration.
            if (m.kind == FieldKind::Bool) {
                for (bool b : *static_cast<const std::vector<bool>*>(at)) h.Bool(b);
            } else {
                for (size_t i = 0; i < n; ++i) HashValue(h, m, m.arrayAt(vec, i));
            }
        } else {
            HashValue(h, m, at);
        }
    }
}

// One value of field `f` at `at` (an element, for array fields).
template <class Sink>
void HashValue(Sink& h, const FieldInfo& f, const void* at) {
    switch (f.kind) {
    case FieldKind::Bool: h.Bool(*static_cast<const bool*>(at)); break;
    // The bits are kept but read as unsigned, so -1 appears in a listing as 4294967295.
    case FieldKind::Int: h.U32(static_cast<uint32_t>(*static_cast<const int32_t*>(at))); break;
    case FieldKind::Float: h.Float(*static_cast<const float*>(at)); break;
    case FieldKind::String: h.Text(*static_cast<const std::string*>(at)); break;
    case FieldKind::Vec2: {
        const Vec2& v = *static_cast<const Vec2*>(at);
        h.Float(v.x), h.Float(v.y);
        break;
    }
    case FieldKind::Vec3: h.Vec(*static_cast<const Vec3*>(at)); break;
    case FieldKind::Color: {
        const Color& c = *static_cast<const Color*>(at);
        h.Float(c.r), h.Float(c.g), h.Float(c.b), h.Float(c.a);
        break;
    }
    case FieldKind::Rotation: {
        const Quat& q = *static_cast<const Quat*>(at);
        h.Float(q.x), h.Float(q.y), h.Float(q.z), h.Float(q.w);
        break;
    }
    case FieldKind::Object: h.U64(SerialOf(static_cast<const ObjectRef*>(at)->Get())); break;
    case FieldKind::Component: {
        const Component* c = static_cast<const ComponentRefBase*>(at)->GetComponent();
        // A component is identified by its owner's serial and its type name; a null reference
        // feeds just 0.
        h.U64(c ? SerialOf(&c->Object()) : 0);
        if (c) h.Text(c->Type().name);
        break;
    }
    case FieldKind::Asset: h.U32(*static_cast<const uint32_t*>(at)); break;
    case FieldKind::Record: HashRecord(h, *f.members, at); break;
    }
}

template <class Sink>
void HashStatic(Sink& h, const StaticInfo& s) {
    h.Label("static " + s.name);
    h.Text(s.name);
    switch (s.kind) {
    case FieldKind::Bool: h.Bool(*static_cast<const bool*>(s.address)); break;
    case FieldKind::Int: h.U32(static_cast<uint32_t>(*static_cast<const int32_t*>(s.address))); break;
    case FieldKind::Float: h.Float(*static_cast<const float*>(s.address)); break;
    case FieldKind::String: h.Text(*static_cast<const std::string*>(s.address)); break;
    case FieldKind::Vec3: h.Vec(*static_cast<const Vec3*>(s.address)); break;
    case FieldKind::Object: h.U64(SerialOf(static_cast<const ObjectRef*>(s.address)->Get())); break;
    default: break; // no game-wide value of another kind exists
    }
}

template <class Sink>
void Walk(Sink& h, const World& world, const Store* store) {
    const Clock& clock = world.GetClock();
    h.Label("clock");
    h.U64(clock.FrameCount());
    h.Double(clock.Time());
    h.Float(clock.TimeScale());
    h.Label("random");
    h.U64(const_cast<World&>(world).GetRandom().StateDigest());
    h.Label("store writes");
    // Without a store a 0 still goes in, keeping the sequence of values the same.
    h.U64(store ? store->WriteDigest() : 0);

    // Game-wide values by name: their registration order is the linker's.
    static thread_local std::vector<const StaticInfo*> statics;
    // The list is kept per thread to reuse its memory between calls, so it must be emptied first.
    statics.clear();
    for (const StaticInfo& s : AllStatics()) statics.push_back(&s);
    std::sort(statics.begin(), statics.end(), [](const StaticInfo* a, const StaticInfo* b) { return a->name < b->name; });
    for (const StaticInfo* s : statics) HashStatic(h, *s);

    static thread_local std::vector<const FieldInfo*> fields;
    world.ForEachObject([&](GameObject& o) {
        // Objects waiting to be destroyed are left out, as are components no longer alive further
        // down. The order of the visit is part of the result.
        if (o.DestroyPending()) return;
        h.Object(o);
        h.Label("object");
        h.U64(o.Serial());
        h.Text(o.Name());
        h.Text(o.Tag()); // text, not the interned number: that depends on what the process read before
        h.Bool(o.ActiveSelf());
        const Transform& t = o.GetTransform();
        h.Label("transform");
        h.Vec(t.LocalPosition());
        const Quat q = t.LocalRotation();
        h.Float(q.x), h.Float(q.y), h.Float(q.z), h.Float(q.w);
        h.Vec(t.LocalScale());
        h.U64(SerialOf(t.Parent() ? &t.Parent()->Owner() : nullptr));
        for (const Component* c : o.Components()) {
            if (!c->Alive()) continue;
            h.Label(c->Type().name);
            h.Text(c->Type().name);
            h.Bool(c->Enabled());
            fields.clear();
            CollectFields(c->Type(), fields);
            for (const FieldInfo* f : fields) {
                // Offsets are counted from the Component pointer itself.
                const void* at = reinterpret_cast<const char*>(c) + f->offset;
                // Field names go to the listing alone; the hash sees just the values, in the order
                // CollectFields gives them.
                h.Label(c->Type().name + "." + f->name);
                if (!f->isArray) {
                    HashValue(h, *f, at);
                    continue;
                }
                const size_t n = f->arraySize(at);
                h.U64(n);
                if (f->kind == FieldKind::Bool) {
                    for (bool b : *static_cast<const std::vector<bool>*>(at)) h.Bool(b);
                    continue;
                }
                void* vec = const_cast<void*>(at);
                for (size_t i = 0; i < n; ++i) HashValue(h, *f, f->arrayAt(vec, i));
            }
        }
    });
}

} // namespace

// Equal walks give equal hashes; unequal hashes prove a difference but not where it lies. `store`
// may be null.
uint64_t HashWorldState(const World& world, const Store* store) {
    Hasher h;
    Walk(h, world, store);
    return h.Value();
}

// Lists the values behind HashWorldState, to find the first line where two worlds part.
std::string DescribeWorldState(const World& world, const Store* store) {
    Lister l;
    Walk(l, world, store);
    return l.Take();
}

} // namespace platform
