#include "platform/testing/scenario_runner.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/content_library.h"
#include "platform/data/json_tree.h"
#include "platform/input/input_state.h"
#include "platform/reflect/type_registry.h"
#include "platform/scenes/scene_manager.h"
#include "platform/store/store.h"

namespace platform {
namespace {

// A scenario may leave out per-frame diagnostic lines; the setting is put back after it.
class FrameLogSetting {
public:
    explicit FrameLogSetting(bool on) : old_(log::GetSettings().frameLines) { log::GetSettings().frameLines = on; }
    ~FrameLogSetting() { log::GetSettings().frameLines = old_; }
    FrameLogSetting(const FrameLogSetting&) = delete;
    FrameLogSetting& operator=(const FrameLogSetting&) = delete;

private:
    bool old_;
};

using json::Node;
using Type = Node::Type;

constexpr float kFrameSeconds = 1.0f / 60.0f;

std::string Text(const Node& n) {
    switch (n.type) {
    case Type::Null: return "null";
    case Type::Bool: return n.boolean ? "true" : "false";
    case Type::Int: return std::to_string(n.integer);
    case Type::Float: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", n.number);
        return buf;
    }
    case Type::String: return "\"" + n.text + "\"";
    case Type::Array: {
        std::string s = "[";
        for (size_t i = 0; i < n.items.size(); ++i) s += (i ? ", " : "") + Text(n.items[i]);
        return s + "]";
    }
    case Type::Object: return "{...}";
    }
    return "?";
}

std::string Quoted(const Value& v) {
    if (std::holds_alternative<std::string>(v)) return "\"" + std::get<std::string>(v) + "\"";
    return ValueToString(v);
}

bool Numbers(const Node& n, size_t count, float* out) {
    if (n.type != Type::Array || n.items.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!n.items[i].IsNumber()) return false;
        out[i] = static_cast<float>(n.items[i].number);
    }
    return true;
}

// Objects as a scenario names them: "A/B/C" from a root, or a bare name (first in creation
// order); inactive objects count, so their flags can be checked.
GameObject* FindPath(World& world, std::string_view path) {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    GameObject* hit = nullptr;
    if (slash == std::string_view::npos) {
        if (GameObject* active = world.Find(path)) return active;
        world.ForEachObject([&](GameObject& o) {
            if (!hit && o.Name() == path && !o.DestroyPending()) hit = &o;
        });
        return hit;
    }
    std::string_view head = path.substr(0, slash), tail = path.substr(slash + 1);
    world.ForEachObject([&](GameObject& o) {
        if (hit || o.GetTransform().Parent() || o.Name() != head || o.DestroyPending()) return;
        if (Transform* t = o.GetTransform().Find(tail)) hit = &t->Owner();
    });
    return hit;
}

GameObject* FindTagged(World& world, std::string_view tag) {
    if (GameObject* active = world.FindWithTag(tag)) return active;
    GameObject* hit = nullptr;
    world.ForEachObject([&](GameObject& o) {
        if (!hit && o.CompareTag(tag) && !o.DestroyPending()) hit = &o;
    });
    return hit;
}

struct InputEvent {
    enum class Kind : uint8_t { PointerDown, PointerUp, KeyDown, KeyUp } kind;
    Vec2 at{};
    Key key = Key::None;
};

// The most frames one "frames" or "seconds" step runs (about 4.6 hours of play).
constexpr int64_t kMaxStepFrames = 1000000;

class ScenarioRun {
public:
    ScenarioRun(const std::string& file, ContentLibrary& content, const ScenarioOptions& options, std::ostream& out,
                ScenarioTotals& totals)
        : file_(file), content_(content), options_(options), out_(out), totals_(totals) {}

    void Execute() {
        ResetStatics();
        log::Clear();
        std::ifstream in(file_, std::ios::binary);
        if (!in) {
            Fail("setup", "cannot read the scenario file");
            return;
        }
        std::ostringstream text;
        text << in.rdbuf();
        ProblemList problems;
        Node top;
        const bool parsed = json::Parse(text.str(), file_, top, problems);
        if (!parsed || top.type != Type::Object || !problems.empty()) {
            // A duplicate key is a fault of the file as in every content file: the run is refused.
            for (const ContentProblem& p : problems) out_ << FormatProblem(p) << "\n";
            Fail("setup", !parsed           ? "the scenario file is not valid JSON"
                          : problems.empty() ? "a scenario file holds one object {\"steps\": [...]}"
                                             : "the scenario file has a problem (see above)");
            return;
        }
        uint64_t seed = 1;
        PlatformKind platform = PlatformKind::Desktop;
        bool frameLog = true;
        const Node* store = nullptr;
        const Node* scene = nullptr;
        const Node* steps = nullptr;
        for (const auto& [key, v] : top.members) {
            if (key.empty() || key[0] == '_' || key == "scenario" || key == "labels") continue;
            if (key == "seed" && v.type == Type::Int && v.integer >= 0)
                seed = static_cast<uint64_t>(v.integer);
            else if (key == "platform" && v.type == Type::String && (v.text == "android" || v.text == "desktop"))
                platform = v.text == "android" ? PlatformKind::Android : PlatformKind::Desktop;
            else if (key == "frameLog" && v.type == Type::Bool)
                frameLog = v.boolean;
            else if (key == "store")
                store = &v;
            else if (key == "scene")
                scene = &v;
            else if (key == "steps" && v.type == Type::Array)
                steps = &v;
            else
                return Fail("setup", "key '" + key + "' is unknown or has the wrong type; a scenario takes "
                                                      "scenario, labels, seed, platform, frameLog, store, scene, steps");
        }

        // The install hook may bring its own store and scene manager (the game's whole engine
        // does); whatever it leaves out, the runner provides.
        World world(seed);
        world.Input().SetPlatform(platform);
        FrameLogSetting frameLogSetting(frameLog);
        std::shared_ptr<void> systems = options_.install ? options_.install(world) : nullptr;
        std::optional<Store> ownStore;
        if (!world.Service<Store>()) {
            ownStore.emplace(Store::OpenInMemory());
            world.SetService<Store>(&*ownStore);
        }
        std::unique_ptr<SceneManager> ownScenes;
        if (!world.Service<SceneManager>()) ownScenes = std::make_unique<SceneManager>(world, content_);
        world_ = &world;
        store_ = world.Service<Store>();
        scenes_ = world.Service<SceneManager>();

        step_ = "setup";
        bool ok = true;
        if (store) ok = SetStore(*store);
        if (ok && scene) ok = Load(*scene);
        if (ok && steps)
            for (size_t i = 0; i < steps->items.size(); ++i) {
                step_ = "step " + std::to_string(i + 1);
                if (!Step(steps->items[i])) break; // a scene that would not load: the rest would mislead
            }
        world.Clear();
        ownScenes.reset();
        systems.reset();
        if (ownStore) world.SetService<Store>(nullptr);
        world_ = nullptr;
    }

private:
    // ---- reporting ----
    void Fail(const std::string& step, const std::string& what) {
        out_ << file_ << ": " << step << ": " << what << "\n";
        ++totals_.failed;
    }
    bool Fail(const std::string& what) {
        Fail(step_ + " (" + verb_ + ")", what);
        return false;
    }
    bool Check(bool held, const std::string& what, const std::string& expected, const std::string& seen) {
        if (held) {
            ++totals_.passed;
            return true;
        }
        Fail(what + ": expected " + expected + ", saw " + seen);
        return true; // a failed expectation does not stop the scenario
    }

    // ---- the frame ----
    void Frame() {
        InputState& input = world_->Input();
        input.BeginFrame();
        for (const InputEvent& e : queued_) {
            switch (e.kind) {
            case InputEvent::Kind::PointerDown:
                input.SetPointerPosition(e.at);
                input.PressPointer();
                break;
            case InputEvent::Kind::PointerUp: input.ReleasePointer(); break;
            case InputEvent::Kind::KeyDown: input.PressKey(e.key); break;
            case InputEvent::Kind::KeyUp: input.ReleaseKey(e.key); break;
            }
        }
        queued_.clear();
        world_->Frame(kFrameSeconds);
    }

    // ---- steps ----
    bool Step(const Node& s) {
        static const char* const kVerbs[] = {"frames", "seconds", "load", "tap",  "press", "keyDown",
                                             "keyUp",  "call",    "set",  "read", "store", "expect"};
        verb_ = "?";
        if (s.type != Type::Object) return Fail("a step is an object such as {\"frames\": 10}"), true;
        const Node* arg = nullptr;
        for (const auto& [key, v] : s.members)
            for (const char* verb : kVerbs)
                if (key == verb) {
                    if (arg) return Fail("a step does one thing; this one says both '" + verb_ + "' and '" + key + "'"), true;
                    verb_ = key;
                    arg = &v;
                }
        if (!arg) return Fail("no action; a step starts with one of frames, seconds, load, tap, press, keyDown, "
                              "keyUp, call, set, read, store, expect"),
                     true;
        if (!Params(s)) return true;
        const Node& a = *arg;
        if (verb_ == "frames") {
            if (a.type != Type::Int || a.integer < 0 || a.integer > kMaxStepFrames)
                return Fail("expected a number of frames 0.." + std::to_string(kMaxStepFrames) + ", got " + Text(a)), true;
            for (int64_t i = 0; i < a.integer; ++i) Frame();
        } else if (verb_ == "seconds") {
            if (!a.IsNumber() || !(a.number >= 0 && a.number <= kMaxStepFrames / 60.0))
                return Fail("expected a number of seconds 0.." + std::to_string(kMaxStepFrames / 60) + ", got " + Text(a)),
                       true;
            const long frames = static_cast<long>(std::ceil(a.number * 60.0 - 1e-6));
            for (long i = 0; i < frames; ++i) Frame();
        } else if (verb_ == "load") {
            return Load(a);
        } else if (verb_ == "tap") {
            Tap(a);
        } else if (verb_ == "press" || verb_ == "keyDown" || verb_ == "keyUp") {
            Key k = a.type == Type::String ? KeyFromName(a.text) : Key::None;
            if (k == Key::None) return Fail("unknown key name " + Text(a)), true;
            if (verb_ != "keyUp") queued_.push_back({InputEvent::Kind::KeyDown, {}, k});
            if (verb_ == "press") Frame();
            if (verb_ != "keyDown") queued_.push_back({InputEvent::Kind::KeyUp, {}, k});
        } else if (verb_ == "call") {
            Call(s, a);
        } else if (verb_ == "set" || verb_ == "read") {
            SetOrRead(s, a);
        } else if (verb_ == "store") {
            SetStore(a);
        } else if (verb_ == "expect") {
            Expect(s, a);
        }
        return true;
    }

    bool Params(const Node& s) {
        static const std::vector<std::string> none;
        static const std::vector<std::string> call = {"object", "tag", "component", "arg"};
        static const std::vector<std::string> set = {"object", "tag", "component", "value"};
        static const std::vector<std::string> read = {"object", "tag", "component"};
        static const std::vector<std::string> expect = {"object", "tag",   "component", "field", "name", "key",
                                                        "equals", "tolerance", "contains", "count", "self", "local"};
        const std::vector<std::string>& allowed = verb_ == "call"     ? call
                                                  : verb_ == "set"    ? set
                                                  : verb_ == "read"   ? read
                                                  : verb_ == "expect" ? expect
                                                                      : none;
        for (const auto& [key, v] : s.members) {
            if (key == verb_ || key.empty() || key[0] == '_' || key == "note") continue;
            bool ok = false;
            for (const std::string& k : allowed) ok = ok || k == key;
            if (!ok) {
                std::string list;
                for (const std::string& k : allowed) list += (list.empty() ? "" : ", ") + k;
                Fail("unknown key '" + key + "' for " + verb_ + (list.empty() ? "" : " (it takes " + list + ")"));
                return false;
            }
        }
        return true;
    }

    bool Load(const Node& a) {
        verb_ = verb_ == "?" ? "load" : verb_;
        const std::string before = step_;
        const uint64_t entered = scenes_->ScenesEntered();
        if (a.type == Type::String) {
            scenes_->LoadSceneNow(a.text);
        } else if (a.type == Type::Int) {
            if (a.integer < 0 || a.integer > INT32_MAX) return Fail("expected a build index from 0 to " + std::to_string(INT32_MAX) + ", got " + Text(a));
            scenes_->LoadSceneNow(static_cast<int>(a.integer));
        } else if (a.type == Type::Object) {
            ProblemList problems;
            auto scene = scenes_->Content().ParseSceneNode(a, file_, problems);
            if (!scene) {
                for (const ContentProblem& p : problems) out_ << FormatProblem(p) << "\n";
                Fail(step_ + " (scene)", "the inline scene has " + std::to_string(problems.size()) + " problem" +
                                             (problems.size() == 1 ? "" : "s"));
                return false;
            }
            scenes_->LoadSceneNow(scene, -1);
        } else {
            return Fail("expected a scene name, a build index or a scene {\"objects\": [...]}, got " + Text(a));
        }
        if (scenes_->ScenesEntered() == entered) {
            // The scene manager said why in the log.
            std::string why = "the scene was not entered";
            for (auto it = log::Captured().rbegin(); it != log::Captured().rend(); ++it)
                if (it->level == log::Level::Error) {
                    why += ": " + it->text;
                    break;
                }
            return Fail(why);
        }
        return true;
    }

    GameObject* Target(const Node& s, std::string* described = nullptr) {
        const Node* object = s.Find("object");
        const Node* tag = s.Find("tag");
        if (object && object->type == Type::String) {
            if (described) *described = "'" + object->text + "'";
            return FindPath(*world_, object->text);
        }
        if (tag && tag->type == Type::String) {
            if (described) *described = "tagged '" + tag->text + "'";
            return FindTagged(*world_, tag->text);
        }
        if (described) *described = "(none named)";
        return nullptr;
    }

    GameObject* RequireTarget(const Node& s) {
        std::string what;
        GameObject* o = Target(s, &what);
        if (!o) Fail(s.Find("object") || s.Find("tag") ? "no object " + what + " in the scene"
                                                       : "name the object with \"object\": \"Path\" or \"tag\": \"Tag\"");
        return o;
    }

    // The component a step names, or the first one that has `member` (a field or a method).
    Component* ComponentOf(GameObject& o, const Node& s, std::string_view member, bool method) {
        const Node* named = s.Find("component");
        if (named) {
            const ComponentType* t = named->type == Type::String ? FindComponentType(named->text) : nullptr;
            if (!t) return Fail("no component type " + Text(*named) + " is registered"), nullptr;
            Component* c = o.GetComponent(*t);
            if (!c) Fail("'" + o.Path() + "' has no " + t->name + " component");
            return c;
        }
        for (Component* c : o.Components()) {
            if (!c->Alive()) continue;
            if (method ? FindMethod(c->Type(), member) != nullptr : FindField(c->Type(), member) != nullptr) return c;
        }
        Fail("no component on '" + o.Path() + "' has a " + (method ? "public method" : "field") + " named '" +
             std::string(member) + "'");
        return nullptr;
    }

    void Tap(const Node& a) {
        Vec2 pixel;
        if (a.type == Type::Object && a.Find("screen")) {
            float p[2];
            if (!Numbers(*a.Find("screen"), 2, p)) return void(Fail("expected \"screen\": [x, y] in pixels"));
            pixel = {p[0], p[1]};
        } else {
            Node target;
            if (a.type == Type::String) {
                target.type = Type::Object;
                target.members.emplace_back("object", a);
            } else {
                target = a;
            }
            GameObject* o = RequireTarget(target);
            if (!o) return;
            if (!o->ActiveInHierarchy()) return void(Fail("'" + o->Path() + "' is not active and cannot be tapped"));
            std::string why;
            bool placed = options_.tapPoint ? options_.tapPoint(*world_, *o, pixel, why)
                                            : TapPoint(*world_, *o, pixel, why);
            if (!placed) return void(Fail("cannot tap '" + o->Path() + "': " + why));
        }
        queued_.push_back({InputEvent::Kind::PointerDown, pixel, Key::None});
        Frame();
        queued_.push_back({InputEvent::Kind::PointerUp, pixel, Key::None});
    }

    // JSON to a value of a field's kind (Component and Asset fields are the scene's business).
    bool ToValue(const Node& n, FieldKind kind, Value& out, std::string& why) {
        float f[4] = {0, 0, 0, 1};
        switch (kind) {
        case FieldKind::Bool:
            if (n.type == Type::Bool) return out = n.boolean, true;
            break;
        case FieldKind::Int:
            if (n.type == Type::Int && n.integer >= INT32_MIN && n.integer <= INT32_MAX)
                return out = static_cast<int32_t>(n.integer), true;
            break;
        case FieldKind::Float:
            if (n.IsNumber() && std::isfinite(static_cast<float>(n.number))) return out = static_cast<float>(n.number), true;
            break;
        case FieldKind::String:
            if (n.type == Type::String) return out = n.text, true;
            break;
        case FieldKind::Vec2:
            if (Numbers(n, 2, f)) return out = Vec2(f[0], f[1]), true;
            break;
        case FieldKind::Vec3:
        case FieldKind::Rotation:
            if (Numbers(n, 3, f)) return out = Vec3(f[0], f[1], f[2]), true;
            break;
        case FieldKind::Color:
            if (Numbers(n, 3, f) || Numbers(n, 4, f)) return out = Color(f[0], f[1], f[2], f[3]), true;
            break;
        case FieldKind::Object:
            if (n.type == Type::Null) return out = ObjectRef(), true;
            if (n.type == Type::String) {
                GameObject* o = FindPath(*world_, n.text);
                if (!o) return why = "no object '" + n.text + "' in the scene", false;
                return out = ObjectRef(o), true;
            }
            break;
        case FieldKind::Component:
        case FieldKind::Asset: why = "component and asset fields are set by scenes only"; return false;
        case FieldKind::Record: why = "record fields are set by scenes only"; return false;
        }
        why = std::string("expected a ") + FieldKindName(kind) + " value, got " + Text(n);
        return false;
    }

    bool ArgValue(const Node* n, ArgKind kind, Value& out, std::string& why) {
        if (!n || kind == ArgKind::None) return out = std::monostate(), true;
        switch (kind) {
        case ArgKind::Bool: return ToValue(*n, FieldKind::Bool, out, why);
        case ArgKind::Int: return ToValue(*n, FieldKind::Int, out, why);
        case ArgKind::Float: return ToValue(*n, FieldKind::Float, out, why);
        case ArgKind::String: return ToValue(*n, FieldKind::String, out, why);
        case ArgKind::Object: return ToValue(*n, FieldKind::Object, out, why);
        case ArgKind::None: break;
        }
        return true;
    }

    void Call(const Node& s, const Node& a) {
        if (a.type != Type::String) return void(Fail("expected a method name, got " + Text(a)));
        GameObject* o = RequireTarget(s);
        if (!o) return;
        Component* c = ComponentOf(*o, s, a.text, true);
        if (!c) return;
        const MethodInfo* m = FindMethod(c->Type(), a.text);
        if (!m) return void(Fail(c->Type().name + " has no public method '" + a.text + "'"));
        Value arg;
        std::string why;
        if (!ArgValue(s.Find("arg"), m->arg, arg, why)) return void(Fail(c->Type().name + "." + m->name + ": " + why));
        if (!CallMethod(*c, a.text, arg, &why)) Fail(why);
    }

    void SetOrRead(const Node& s, const Node& a) {
        if (a.type != Type::String) return void(Fail("expected a field name or \"Class.field\", got " + Text(a)));
        const bool set = verb_ == "set";
        const Node* value = s.Find("value");
        if (set && !value) return void(Fail("a set step needs \"value\""));
        std::string why;
        Value v;
        if (!s.Find("object") && !s.Find("tag")) {
            StaticInfo* st = FindStatic(a.text);
            if (!st) return void(Fail("no game-wide value '" + a.text + "' is registered"));
            if (!set) return void(out_ << file_ << ": " << step_ << ": " << a.text << " = " << Quoted(GetStaticValue(*st)) << "\n");
            if (!ToValue(*value, st->kind, v, why) || !SetStaticValue(*st, v, &why)) Fail(a.text + ": " + why);
            return;
        }
        GameObject* o = RequireTarget(s);
        if (!o) return;
        Component* c = ComponentOf(*o, s, a.text, false);
        if (!c) return;
        const FieldInfo* f = FindField(c->Type(), a.text);
        if (!f) return void(Fail(c->Type().name + " has no field '" + a.text + "'"));
        const std::string name = o->Path() + " " + c->Type().name + "." + f->name;
        if (!set) return void(out_ << file_ << ": " << step_ << ": " << name << " = " << Quoted(GetFieldValue(*c, *f)) << "\n");
        if (!ToValue(*value, f->kind, v, why) || !SetFieldValue(*c, *f, v, &why)) Fail(name + ": " + why);
    }

    bool SetStore(const Node& a) {
        verb_ = verb_ == "?" ? "store" : verb_;
        if (a.type != Type::Object) return Fail("expected {\"key\": value, ...}, got " + Text(a));
        for (const auto& [key, v] : a.members) {
            if (v.type == Type::Int && v.integer >= INT32_MIN && v.integer <= INT32_MAX)
                store_->SetInt(key, static_cast<int>(v.integer));
            else if (v.type == Type::Float && std::isfinite(static_cast<float>(v.number)))
                store_->SetFloat(key, static_cast<float>(v.number));
            else if (v.type == Type::String)
                store_->SetString(key, v.text);
            else
                return Fail("store key '" + key + "': expected a whole number, a number or a string, got " + Text(v));
        }
        return true;
    }

    // ---- expectations ----
    static bool Near(float a, float b, float tol) { return std::fabs(a - b) <= tol; }
    static bool NearAngle(float a, float b, float tol) {
        float d = std::fmod(std::fabs(a - b), 360.0f);
        return std::min(d, 360.0f - d) <= tol;
    }

    bool Same(const Value& seen, const Value& want, FieldKind kind, float tol) {
        if (seen.index() != want.index()) return false;
        if (auto* f = std::get_if<float>(&seen)) return Near(*f, std::get<float>(want), tol);
        if (auto* v = std::get_if<Vec2>(&seen)) {
            Vec2 w = std::get<Vec2>(want);
            return Near(v->x, w.x, tol) && Near(v->y, w.y, tol);
        }
        if (auto* v = std::get_if<Vec3>(&seen)) {
            Vec3 w = std::get<Vec3>(want);
            auto near = kind == FieldKind::Rotation ? &NearAngle : &Near;
            return near(v->x, w.x, tol) && near(v->y, w.y, tol) && near(v->z, w.z, tol);
        }
        if (auto* c = std::get_if<Color>(&seen)) {
            Color w = std::get<Color>(want);
            return Near(c->r, w.r, tol) && Near(c->g, w.g, tol) && Near(c->b, w.b, tol) && Near(c->a, w.a, tol);
        }
        if (auto* o = std::get_if<ObjectRef>(&seen)) return o->Get() == std::get<ObjectRef>(want).Get();
        return seen == want;
    }

    void ExpectValue(const std::string& what, const Value& seen, FieldKind kind, const Node& equals, float tol) {
        Value want;
        std::string why;
        if (!ToValue(equals, kind, want, why)) return void(Fail(what + ": " + why));
        Check(Same(seen, want, kind, tol), what, Quoted(want), Quoted(seen));
    }

    void Expect(const Node& s, const Node& a) {
        if (a.type != Type::String) return void(Fail("expected what to check, such as \"store\", got " + Text(a)));
        const std::string& kind = a.text;
        verb_ = "expect " + kind;
        const Node* equals = s.Find("equals");
        const Node* tolNode = s.Find("tolerance");
        const float tol = tolNode && tolNode->IsNumber() ? static_cast<float>(tolNode->number)
                          : kind == "position"           ? 0.01f
                                                         : 1e-4f;
        auto need = [&](const Node* n, const char* key) {
            if (!n) Fail(std::string("this expectation needs \"") + key + "\"");
            return n != nullptr;
        };
        auto needString = [&](const char* key) -> const Node* {
            const Node* n = s.Find(key);
            if (!n || n->type != Type::String) return Fail(std::string("this expectation needs \"") + key + "\": \"...\""), nullptr;
            return n;
        };

        if (kind == "store") {
            const Node* key = needString("key");
            if (!key || !need(equals, "equals")) return;
            const std::string what = "store '" + key->text + "'";
            if (equals->type == Type::Int) {
                int seen = store_->GetInt(key->text);
                Check(seen == equals->integer, what, std::to_string(equals->integer), std::to_string(seen));
            } else if (equals->type == Type::Float) {
                float seen = store_->GetFloat(key->text);
                Check(Near(seen, static_cast<float>(equals->number), tol), what, Text(*equals), Quoted(Value(seen)));
            } else if (equals->type == Type::String) {
                const std::string& seen = store_->GetString(key->text);
                Check(seen == equals->text, what, Text(*equals), "\"" + seen + "\"");
            } else {
                Fail("expected a whole number, a number or a string to compare with");
            }
        } else if (kind == "scene") {
            if (!need(equals, "equals")) return;
            if (equals->type == Type::String)
                Check(scenes_->CurrentName() == equals->text, "scene", Text(*equals), "\"" + scenes_->CurrentName() + "\"");
            else if (equals->type == Type::Int)
                Check(scenes_->CurrentIndex() == equals->integer, "scene index", Text(*equals),
                      std::to_string(scenes_->CurrentIndex()));
            else
                Fail("expected a scene name or build index to compare with");
        } else if (kind == "timeScale") {
            if (!need(equals, "equals")) return;
            ExpectValue("time scale", world_->GetClock().TimeScale(), FieldKind::Float, *equals, tol);
        } else if (kind == "active" || kind == "exists") {
            if (!need(equals, "equals")) return;
            if (equals->type != Type::Bool) return void(Fail("expected true or false to compare with"));
            std::string what;
            GameObject* o = Target(s, &what);
            if (kind == "exists") return void(Check((o != nullptr) == equals->boolean, "object " + what + " exists",
                                                    Text(*equals), o ? "true" : "false"));
            if (!o) return void(Fail("no object " + what + " in the scene"));
            const Node* self = s.Find("self");
            bool seen = self && self->type == Type::Bool && self->boolean ? o->ActiveSelf() : o->ActiveInHierarchy();
            Check(seen == equals->boolean, "'" + o->Path() + "' active", Text(*equals), seen ? "true" : "false");
        } else if (kind == "text") {
            if (!need(equals, "equals")) return;
            GameObject* o = RequireTarget(s);
            if (!o) return;
            for (Component* c : o->Components()) {
                const FieldInfo* f = c->Alive() ? FindField(c->Type(), "text") : nullptr;
                if (f && f->kind == FieldKind::String && !f->isArray)
                    return ExpectValue("'" + o->Path() + "' text", GetFieldValue(*c, *f), FieldKind::String, *equals, tol);
            }
            Fail("'" + o->Path() + "' has no component with a text");
        } else if (kind == "field") {
            const Node* field = needString("field");
            if (!field || !need(equals, "equals")) return;
            GameObject* o = RequireTarget(s);
            if (!o) return;
            Component* c = ComponentOf(*o, s, field->text, false);
            if (!c) return;
            const FieldInfo* f = FindField(c->Type(), field->text);
            if (!f) return void(Fail(c->Type().name + " has no field '" + field->text + "'"));
            if (f->isArray || f->kind == FieldKind::Asset) return void(Fail("array and asset fields cannot be compared"));
            ExpectValue("'" + o->Path() + "' " + c->Type().name + "." + f->name, GetFieldValue(*c, *f),
                        f->kind == FieldKind::Component ? FieldKind::Object : f->kind, *equals, tol);
        } else if (kind == "value") {
            const Node* name = needString("name");
            if (!name || !need(equals, "equals")) return;
            StaticInfo* st = FindStatic(name->text);
            if (!st) return void(Fail("no game-wide value '" + name->text + "' is registered"));
            ExpectValue(name->text, GetStaticValue(*st), st->kind, *equals, tol);
        } else if (kind == "position") {
            if (!need(equals, "equals")) return;
            GameObject* o = RequireTarget(s);
            if (!o) return;
            const Node* local = s.Find("local");
            bool isLocal = local && local->type == Type::Bool && local->boolean;
            Vec3 p = isLocal ? o->GetTransform().LocalPosition() : o->GetTransform().Position();
            ExpectValue("'" + o->Path() + "' " + (isLocal ? "local position" : "position"), p, FieldKind::Vec3, *equals, tol);
        } else if (kind == "log" || kind == "noLog") {
            const Node* contains = needString("contains");
            if (!contains) return;
            const size_t n = log::Count(contains->text);
            const Node* count = s.Find("count");
            if (kind == "noLog")
                Check(n == 0, "log line containing \"" + contains->text + "\"", "none", std::to_string(n));
            else if (count && count->type == Type::Int)
                Check(static_cast<int64_t>(n) == count->integer, "log lines containing \"" + contains->text + "\"",
                      std::to_string(count->integer), std::to_string(n));
            else
                Check(n > 0, "log line containing \"" + contains->text + "\"", "at least one", "none");
        } else if (kind == "count") {
            const Node* tag = needString("tag");
            if (!tag || !need(equals, "equals")) return;
            if (equals->type != Type::Int) return void(Fail("expected a whole number to compare with"));
            size_t n = world_->CountWithTag(tag->text);
            Check(static_cast<int64_t>(n) == equals->integer, "objects tagged '" + tag->text + "'",
                  std::to_string(equals->integer), std::to_string(n));
        } else {
            Fail("unknown expectation '" + kind +
                 "'; one of store, scene, timeScale, active, exists, text, field, value, position, log, noLog, count");
        }
    }

    const std::string& file_;
    ContentLibrary& content_;
    const ScenarioOptions& options_;
    std::ostream& out_;
    ScenarioTotals& totals_;
    World* world_ = nullptr;
    Store* store_ = nullptr;
    SceneManager* scenes_ = nullptr;
    std::vector<InputEvent> queued_;
    std::string step_ = "setup";
    std::string verb_ = "?";
};

} // namespace

ScenarioTotals RunScenarioFiles(const std::vector<std::string>& files, const ScenarioOptions& options,
                                std::ostream& out) {
    ScenarioTotals totals;
    const bool echo = log::GetSettings().echo;
    log::GetSettings().echo = options.echoLog;
    ContentLibrary content(options.assetsRoot);
    ProblemList manifest;
    content.LoadManifest(manifest); // a faulty manifest shows when a scenario loads a scene from it
    for (const std::string& file : files) {
        ScenarioTotals before = totals;
        ScenarioRun(file, content, options, out, totals).Execute();
        if (files.size() > 1)
            out << file << ": " << totals.passed - before.passed << " passed, " << totals.failed - before.failed
                << " failed\n";
    }
    log::GetSettings().echo = echo;
    out << totals.passed << " passed, " << totals.failed << " failed\n";
    out.flush();
    return totals;
}

} // namespace platform
