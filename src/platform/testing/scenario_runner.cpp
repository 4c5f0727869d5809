/*
 * Plays JSON scenario files against a real game world and counts what held and what did not. Each
 * file gets a fresh world, with a store and a scene manager from the install hook or from the
 * runner, and its steps then run in order. Steps that act queue input events or change objects
 * directly; frames of fixed length hand the queue to the input state and advance the world.
 * Expectations read one value, turn the JSON they compare it with into the same kind, and add to
 * the shared totals. A step that fails is reported and counted and the next one still runs, but a
 * scene that does not load ends its file.
 */
#include "platform/testing/scenario_runner.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <vector>

#include "platform/audio/audio_listener.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/content_library.h"
#include "platform/data/json_tree.h"
#include "platform/core/input_state.h"
#include "platform/reflect/type_registry.h"
#include "platform/scenes/scene_manager.h"
#include "platform/services/native_bridge.h"
#include "platform/services/url_opener.h"
#include "platform/store/store.h"

namespace platform {
namespace {

// A scenario may leave out per-frame diagnostic lines; the setting is put back after it.
class FrameLogSetting {
public:
    // The initializer of old_ runs before the body, so the earlier setting is saved before it is
    // overwritten.
    explicit FrameLogSetting(bool on) : old_(log::GetSettings().frameLines) { log::GetSettings().frameLines = on; }
    // Runs on every way out of Execute, including the early returns for a refused store, so one
    // scenario's choice does not reach the next file.
    ~FrameLogSetting() { log::GetSettings().frameLines = old_; }
    // A copy would have a destructor of its own and write the old setting back a second time,
    // perhaps while the first object is still in use.
    FrameLogSetting(const FrameLogSetting&) = delete;
    FrameLogSetting& operator=(const FrameLogSetting&) = delete;

private:
    bool old_;
};

using json::Node;
using Type = Node::Type;

// The world advances by the same amount in each frame, whatever the real time, so a step's frame
// count fixes how much game time passes. RunSeconds converts with a literal 60, and its limit
// divides by 60 too; a change here has to be made there as well.
constexpr float kFrameSeconds = 1.0f / 60.0f;

// Renders a JSON value for messages, not as JSON to be read back: strings are not escaped, objects
// shrink to "{...}", and %g keeps six significant digits, so 0.1234567 shows as 0.123457. Arrays
// recurse, so [1, [2, 3]] comes out whole.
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
    // Reached only if the type holds a value outside the enumerators above, since each case
    // returns.
    return "?";
}

// Quotes strings so that the text "5" and the number 5, or an empty string and nothing at all,
// look different in a failure message.
std::string Quoted(const Value& v) {
    if (std::holds_alternative<std::string>(v)) return "\"" + std::get<std::string>(v) + "\"";
    return ValueToString(v);
}

// Reads an array of exactly `count` numbers. The length is checked before anything is written, but
// an item that is not a number stops the loop with the earlier ones already stored, so `out` means
// nothing after a false.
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
    // "/A/B" and "A/B" name the same object. The second check then refuses "" and "/" alike.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    GameObject* hit = nullptr;
    if (slash == std::string_view::npos) {
        // The world's own look-up goes first; the scan over all objects runs only when that finds
        // nothing. The callback cannot stop the walk, so `!hit` is what keeps the first match.
        if (GameObject* active = world.Find(path)) return active;
        world.ForEachObject([&](GameObject& o) {
            if (!hit && o.Name() == path && !o.DestroyPending()) hit = &o;
        });
        return hit;
    }
    // "A/B/C" splits into head "A" and tail "B/C". The head has to be an object without a parent,
    // and the tail is looked up below it. When two roots are called "A" and the first has no
    // "B/C", hit stays null and the second is tried.
    std::string_view head = path.substr(0, slash), tail = path.substr(slash + 1);
    world.ForEachObject([&](GameObject& o) {
        if (hit || o.GetTransform().Parent() || o.Name() != head || o.DestroyPending()) return;
        if (Transform* t = o.GetTransform().Find(tail)) hit = &t->Owner();
    });
    return hit;
}

// Same order as FindPath for a bare name: the world's look-up, then a scan that passes over
// objects waiting to be destroyed.
GameObject* FindTagged(World& world, std::string_view tag) {
    if (GameObject* active = world.FindWithTag(tag)) return active;
    GameObject* hit = nullptr;
    world.ForEachObject([&](GameObject& o) {
        if (!hit && o.CompareTag(tag) && !o.DestroyPending()) hit = &o;
    });
    return hit;
}

// A folder of its own for a scenario's file-backed store, removed when the scenario ends.
class TempFolder {
public:
    // mkdtemp replaces the trailing X characters inside the buffer it is given, so after the call
    // `pattern` holds the real folder name. If the system has no temporary folder or creation
    // fails, path_ stays empty, and Execute takes that as a setup failure.
    TempFolder() {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "velmora-scenario-XXXXXX").string();
        if (!ec && ::mkdtemp(pattern.data())) path_ = pattern;
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor. An empty
    // path_ means no folder was made, so there is nothing to remove.
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// One input change waiting for the next frame. `at` matters for PointerDown and PointerMove and
// `key` for the two key kinds; Frame does not read `at` of a PointerUp.
struct InputEvent {
    enum class Kind : uint8_t { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp } kind;
    Vec2 at{};
    Key key = Key::None;
};

// The most frames one "frames" or "seconds" step runs (about 4.6 hours of play).
constexpr int64_t kMaxStepFrames = 1000000;

// The run of one scenario file; RunScenarioFiles makes a new one per file. Execute builds the
// world, Step picks a handler from the verb table, and the handlers share world_, store_, scenes_
// and the input queue, which are usable only between the setup in Execute and its teardown.
class ScenarioRun {
public:
    ScenarioRun(const std::string& file, ContentLibrary& content, const ScenarioOptions& options, std::ostream& out,
                ScenarioTotals& totals)
        : file_(file), content_(content), options_(options), out_(out), totals_(totals) {}

    void Execute() {
        // Game-wide values and the captured log belong to the process, not to the world, so they
        // are reset before anything else runs. Expectations on the log therefore count lines from
        // this file alone, those written during setup and scene loading included.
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
        // Three different refusals share this branch: text that does not parse, a top value that
        // is not an object, and a file that parses but has problems listed. The message is chosen
        // in that order, with the empty problem list marking the second case.
        const bool parsed = json::Parse(text.str(), file_, top, problems);
        if (!parsed || top.type != Type::Object || !problems.empty()) {
            // A duplicate key is a fault of the file as in every content file: the run is refused.
            for (const ContentProblem& p : problems) out_ << FormatProblem(p) << "\n";
            Fail("setup", !parsed           ? "the scenario file is not valid JSON"
                          : problems.empty() ? "a scenario file holds one object {\"steps\": [...]}"
                                             : "the scenario file has a problem (see above)");
            return;
        }
        // Defaults for a file that leaves these keys out. The fixed seed gives each such run the
        // same start. `store`, `scene` and `steps` point into `top`, which has to stay alive and
        // unchanged until the last step is done.
        uint64_t seed = 1;
        PlatformKind platform = PlatformKind::Desktop;
        bool frameLog = true;
        const Node* store = nullptr;
        bool fileStore = false;
        const Node* scene = nullptr;
        const Node* steps = nullptr;
        for (const auto& [key, v] : top.members) {
            // Keys that start with an underscore are free for remarks. The empty key is tested
            // first because key[0] is looked at next.
            if (key.empty() || key[0] == '_' || key == "scenario" || key == "labels") continue;
            // Key and type are tested together, so a known key with a bad value falls through to
            // the last branch: "seed": -1 or "platform": "web" is refused just like a misspelt
            // key. Nothing has been built yet at that point, so there is nothing to undo.
            if (key == "seed" && v.type == Type::Int && v.integer >= 0)
                seed = static_cast<uint64_t>(v.integer);
            else if (key == "platform" && v.type == Type::String && (v.text == "android" || v.text == "desktop"))
                platform = v.text == "android" ? PlatformKind::Android : PlatformKind::Desktop;
            else if (key == "frameLog" && v.type == Type::Bool)
                frameLog = v.boolean;
            else if (key == "store" && v.type == Type::String && v.text == "file")
                fileStore = true;
            else if (key == "store" && v.type == Type::Object)
                store = &v;
            else if (key == "scene")
                scene = &v;
            else if (key == "steps" && v.type == Type::Array)
                steps = &v;
            else
                return Fail("setup", "key '" + key + "' is unknown or has the wrong type; a scenario takes "
                                                      "scenario, labels, seed, platform, frameLog, store ({...} or "
                                                      "\"file\"), scene, steps");
        }

        // The install hook may bring its own store and scene manager (the game's whole engine
        // does); whatever it leaves out, the runner provides. A file-backed store is set before
        // the hook runs, and the hook uses the world's store when there is one.
        World world(seed);
        // Set before the install hook runs and before any scene loads, so both already find the
        // chosen platform.
        world.Input().SetPlatform(platform);
        FrameLogSetting frameLogSetting(frameLog);
        // Declaration order matters here: locals are destroyed in reverse, so the store object
        // goes before the folder that holds its file, and both go before the world declared above
        // them.
        std::optional<TempFolder> storeFolder;
        std::optional<Store> ownStore;
        if (fileStore) {
            storeFolder.emplace();
            if (storeFolder->Path().empty()) return Fail("setup", "no temporary folder for the store file");
            ownStore.emplace(Store::Open(storeFolder->Path() + "/store.sqlite"));
            world.SetService<Store>(&*ownStore);
        }
        // The returned pointer owns whatever the hook built for this world; resetting it is how
        // the runner ends those systems.
        std::shared_ptr<void> systems = options_.install ? options_.install(world) : nullptr;
        // A hook that put a store of its own in the world would leave the file-backed one unused,
        // and expectations about disk commits would look at the wrong store. The systems are
        // released first, while the store they may refer to still exists.
        if (fileStore && world.Service<Store>() != &*ownStore) {
            systems.reset();
            world.SetService<Store>(nullptr);
            return Fail("setup", "\"store\": \"file\" needs an install hook that keeps the world's store");
        }
        // No store from the scenario or the hook: the world gets one in memory, so store steps and
        // expectations have something to work on either way.
        if (!world.Service<Store>()) {
            ownStore.emplace(Store::OpenInMemory());
            world.SetService<Store>(&*ownStore);
        }
        std::unique_ptr<SceneManager> ownScenes;
        // ownScenes stays empty when the hook brought a scene manager. In both cases scenes_ is
        // read back from the world below, so the manager made here has to be found there as a
        // service.
        if (!world.Service<SceneManager>()) ownScenes = std::make_unique<SceneManager>(world, content_);
        world_ = &world;
        store_ = world.Service<Store>();
        scenes_ = world.Service<SceneManager>();

        step_ = "setup";
        bool ok = true;
        // Store values go in before the scene loads, so that objects starting up can read them. A
        // failure in either skips the steps, since they would run against a state the file did not
        // ask for.
        if (store) ok = SetStore(*store);
        if (ok && scene) ok = Load(*scene);
        if (ok && steps)
            for (size_t i = 0; i < steps->items.size(); ++i) {
                // Steps are counted from 1 in messages, so the first entry of the list is "step
                // 1".
                step_ = "step " + std::to_string(i + 1);
                if (!Step(steps->items[i])) break; // a scene that would not load: the rest would mislead
            }
        // Teardown runs in dependency order: the objects go while the scene manager, the hook's
        // systems and the store are still there, then the managers, then the link to the store.
        // The world outlives ownStore, so without SetService(nullptr) it would hold a pointer to a
        // destroyed store. Events still queued are never applied.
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
    // Puts the step and its verb in front of the message. It returns false so that a bool method
    // can report and leave in one statement; handlers that return nothing wrap the call in
    // void(...).
    bool Fail(const std::string& what) {
        Fail(step_ + " (" + verb_ + ")", what);
        return false;
    }
    // The one place where a pass is counted. Errors in a step also raise the failed count through
    // Fail, so the two totals together can exceed the number of expectations in a file.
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
        // The one way time moves in a scenario. Events go in between BeginFrame and the world's
        // frame, so game code sees them during this very frame, and they are applied in the order
        // they were queued. A step that queues without calling Frame has no effect until a later
        // step runs one.
        InputState& input = world_->Input();
        input.BeginFrame();
        for (const InputEvent& e : queued_) {
            switch (e.kind) {
            case InputEvent::Kind::PointerDown:
                // The position is set before the press, so the press happens at the new place and
                // not where the pointer was.
                input.SetPointerPosition(e.at);
                input.PressPointer();
                break;
            case InputEvent::Kind::PointerMove: input.SetPointerPosition(e.at); break;
            case InputEvent::Kind::PointerUp: input.ReleasePointer(); break;
            case InputEvent::Kind::KeyDown: input.PressKey(e.key); break;
            case InputEvent::Kind::KeyUp: input.ReleaseKey(e.key); break;
            }
        }
        queued_.clear();
        world_->Frame(kFrameSeconds);
    }

    // ---- steps ----
    // Every action a step may start with; the ones marked `framed` also take "frames".
    struct Verb {
        // The key in a step that selects this action; it is also what verb_ becomes while the step
        // runs.
        const char* name;
        // Gets the whole step and the value under the verb's own key. It is null for "load", which
        // Step calls directly because Load's result decides whether the file goes on.
        void (ScenarioRun::*run)(const Node& step, const Node& arg);
        // Other keys the step may have; Params refuses the rest. A parameter must not share its
        // name with a verb, or Step counts it as a second action. "frames" is the one name that is
        // both, and `framed` exists to let it through.
        std::vector<const char*> params;
        bool framed = false;
    };
    // Built once, on the first call, and shared by all runs. A verb that takes "frames" needs the
    // name in its params as well as the flag: Step reads the flag, Params reads the list.
    static std::span<const Verb> Verbs() {
        static const Verb verbs[] = {
            {"frames", &ScenarioRun::RunFrames, {}},
            {"seconds", &ScenarioRun::RunSeconds, {}},
            {"load", nullptr, {}},
            {"tap", &ScenarioRun::Tap, {}},
            {"hold", &ScenarioRun::Hold, {"frames"}, true},
            {"drag", &ScenarioRun::Drag, {"frames"}, true},
            {"pointerDown", &ScenarioRun::PointerDown, {}},
            {"pointerMove", &ScenarioRun::PointerMove, {"frames"}, true},
            {"pointerUp", &ScenarioRun::PointerUp, {}},
            {"press", &ScenarioRun::Keys, {}},
            {"keyDown", &ScenarioRun::Keys, {}},
            {"keyUp", &ScenarioRun::Keys, {}},
            {"call", &ScenarioRun::Call, {"object", "tag", "component", "arg"}},
            {"set", &ScenarioRun::SetOrRead, {"object", "tag", "component", "value"}},
            {"read", &ScenarioRun::SetOrRead, {"object", "tag", "component"}},
            {"setActive", &ScenarioRun::SetActive, {"value"}},
            {"destroy", &ScenarioRun::DestroyObject, {}},
            {"warp", &ScenarioRun::Warp, {"to"}},
            {"setEnabled", &ScenarioRun::SetEnabled, {"object", "tag", "value"}},
            {"store", &ScenarioRun::StoreStep, {}},
            {"expect", &ScenarioRun::Expect,
             {"object", "tag", "component", "field", "name", "key", "equals", "less", "greater", "between", "oneOf",
              "tolerance", "contains", "count", "self", "local"}},
        };
        return verbs;
    }
    static std::string VerbList() {
        std::string list;
        for (const Verb& v : Verbs()) list += (list.empty() ? "" : ", ") + std::string(v.name);
        return list;
    }

    // Returns false only when a scene did not load. The other failures use the comma operator,
    // `Fail(...), true`, to report the fault and still let the next step run.
    bool Step(const Node& s) {
        verb_ = "?";
        if (s.type != Type::Object) return Fail("a step is an object such as {\"frames\": 10}"), true;
        const Verb* verb = nullptr;
        const Node* arg = nullptr;
        bool framesToo = false; // "frames" given next to a verb that takes it
        // Keys are taken in file order, so "frames" may come before or after the verb it belongs
        // to. With {"hold": "A", "frames": 30}, hold is chosen first and "frames" is accepted as
        // its parameter. With {"frames": 30, "hold": "A"}, the frames verb is chosen first and
        // then replaced by hold. A third action in either form reaches the last branch and is
        // reported.
        for (const auto& [key, v] : s.members)
            for (const Verb& candidate : Verbs()) {
                if (key != candidate.name) continue;
                if (!verb) {
                    verb = &candidate;
                    arg = &v;
                } else if (key == "frames" && verb->framed) {
                    framesToo = true;
                } else if (verb->name == std::string_view("frames") && candidate.framed && !framesToo) {
                    verb = &candidate; // {"frames": 30, "hold": ...}
                    arg = &v;
                    framesToo = true;
                } else {
                    verb_ = verb->name;
                    return Fail("a step does one thing; this one says both '" + verb_ + "' and '" + key + "'"), true;
                }
            }
        if (!verb) return Fail("no action; a step starts with one of " + VerbList()), true;
        verb_ = verb->name;
        // Runs after verb_ is set, because Params compares the keys with it. A step with an
        // unknown key is not carried out at all, so a misspelt parameter cannot pass unnoticed.
        if (!Params(s, *verb)) return true;
        if (!verb->run) return Load(*arg); // a scene that will not load ends the file
        (this->*verb->run)(s, *arg);
        return true;
    }

    bool Params(const Node& s, const Verb& verb) {
        for (const auto& [key, v] : s.members) {
            // The verb's own key, "note" and keys with a leading underscore are accepted for any
            // action.
            if (key == verb_ || key.empty() || key[0] == '_' || key == "note") continue;
            bool ok = false;
            for (const char* k : verb.params) ok = ok || key == k;
            if (!ok) {
                std::string list;
                for (const char* k : verb.params) list += (list.empty() ? "" : ", ") + std::string(k);
                Fail("unknown key '" + key + "' for " + verb_ + (list.empty() ? "" : " (it takes " + list + ")"));
                return false;
            }
        }
        return true;
    }

    void RunFrames(const Node&, const Node& a) {
        // The range is checked before the loop, so a mistyped count does not hang the run. 0 is
        // valid and runs nothing, which leaves queued input waiting.
        if (a.type != Type::Int || a.integer < 0 || a.integer > kMaxStepFrames)
            return void(Fail("expected a number of frames 0.." + std::to_string(kMaxStepFrames) + ", got " + Text(a)));
        for (int64_t i = 0; i < a.integer; ++i) Frame();
    }

    void RunSeconds(const Node&, const Node& a) {
        // Written as a negated range so that a NaN, for which both comparisons are false, is
        // refused too.
        if (!a.IsNumber() || !(a.number >= 0 && a.number <= kMaxStepFrames / 60.0))
            return void(Fail("expected a number of seconds 0.." + std::to_string(kMaxStepFrames / 60) + ", got " + Text(a)));
        // Part of a frame counts as a whole one: 0.5 seconds gives 30 frames, 0.51 gives 30.6 and
        // so 31. The small subtraction keeps a product that rounding left a hair above 30 from
        // becoming 31.
        const long frames = static_cast<long>(std::ceil(a.number * 60.0 - 1e-6));
        for (long i = 0; i < frames; ++i) Frame();
    }

    // Handles three verbs and tells them apart by verb_. "press" queues the down, runs one frame
    // and queues the up; "keyDown" and "keyUp" queue their half and run no frame. After a press
    // the key is still down until another frame runs.
    void Keys(const Node&, const Node& a) {
        Key k = a.type == Type::String ? KeyFromName(a.text) : Key::None;
        if (k == Key::None) return void(Fail("unknown key name " + Text(a)));
        if (verb_ != "keyUp") queued_.push_back({InputEvent::Kind::KeyDown, {}, k});
        if (verb_ == "press") Frame();
        if (verb_ != "keyDown") queued_.push_back({InputEvent::Kind::KeyUp, {}, k});
    }

    // Drops SetStore's result: a bad value in a store step is counted but does not stop the file,
    // while the same fault in the setup does.
    void StoreStep(const Node&, const Node& a) { SetStore(a); }

    // Loads by name, by build index or from an inline scene object. Used for the "scene" key
    // during setup and for the "load" verb; each false return has reported its reason and ends the
    // file.
    bool Load(const Node& a) {
        verb_ = verb_ == "?" ? "load" : verb_;
        const std::string before = step_;
        // Success is judged by this counter: whatever form the scene was given in, a load that
        // leaves it unchanged was not carried out.
        const uint64_t entered = scenes_->ScenesEntered();
        if (a.type == Type::String) {
            scenes_->LoadSceneNow(a.text);
        } else if (a.type == Type::Int) {
            // The node's integer is 64 bits wide and is narrowed to int below, so a larger index
            // has to be refused here and not wrapped into some other scene's.
            if (a.integer < 0 || a.integer > INT32_MAX) return Fail("expected a build index from 0 to " + std::to_string(INT32_MAX) + ", got " + Text(a));
            scenes_->LoadSceneNow(static_cast<int>(a.integer));
        } else if (a.type == Type::Object) {
            // "buildIndex" is the runner's: the scene is read without it.
            int index = -1;
            // The step's node is const and "buildIndex" has to come out before parsing, so the
            // scene is read from a copy.
            Node desc = a;
            for (auto it = desc.members.begin(); it != desc.members.end(); ++it)
                if (it->first == "buildIndex") {
                    if (it->second.type != Type::Int || it->second.integer < 0 || it->second.integer > INT32_MAX)
                        return Fail("\"buildIndex\" of an inline scene is a whole number of 0 or more, got " +
                                    Text(it->second));
                    index = static_cast<int>(it->second.integer);
                    desc.members.erase(it);
                    // Erasing invalidates the iterator, so the loop has to end here.
                    break;
                }
            ProblemList problems;
            // Uses the scene manager's own library, which need not be content_ when the install
            // hook supplied the manager.
            auto scene = scenes_->Content().ParseSceneNode(desc, file_, problems);
            if (!scene) {
                for (const ContentProblem& p : problems) out_ << FormatProblem(p) << "\n";
                Fail(step_ + " (scene)", "the inline scene has " + std::to_string(problems.size()) + " problem" +
                                             (problems.size() == 1 ? "" : "s"));
                return false;
            }
            scenes_->LoadSceneNow(scene, index);
        } else {
            return Fail("expected a scene name, a build index or a scene {\"objects\": [...]}, got " + Text(a));
        }
        if (scenes_->ScenesEntered() == entered) {
            // The scene manager said why in the log.
            std::string why = "the scene was not entered";
            // Walks the log from its end, so the newest error is the one quoted. With no error
            // captured, the plain sentence stands alone.
            for (auto it = log::Captured().rbegin(); it != log::Captured().rend(); ++it)
                if (it->level == log::Level::Error) {
                    why += ": " + it->text;
                    break;
                }
            return Fail(why);
        }
        return true;
    }

    // Finds the object a step names without reporting anything, so that "exists" can treat a
    // missing object as an answer. "object" wins when "tag" is given too. `described` receives the
    // wording for messages, also when the result is null.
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

    // Target for steps that cannot go on without an object. The message tells a name that matched
    // nothing from a step that named nothing.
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

    // ---- the pointer ----
    // Where a step points: "Path", {"object": ...}, {"tag": ...} or {"screen": [x, y]}.
    bool PointAt(const Node& a, Vec2& pixel) {
        // A place in pixels is used as given: no object is looked up, so the check for an active
        // object does not apply.
        if (a.type == Type::Object && a.Find("screen")) {
            float p[2];
            if (!Numbers(*a.Find("screen"), 2, p)) return Fail("expected \"screen\": [x, y] in pixels");
            pixel = {p[0], p[1]};
            return true;
        }
        // A bare string is wrapped as {"object": "Path"}, so one look-up and one set of messages
        // serve both forms.
        Node target;
        if (a.type == Type::String) {
            target.type = Type::Object;
            target.members.emplace_back("object", a);
        } else {
            target = a;
        }
        GameObject* o = RequireTarget(target);
        if (!o) return false;
        if (!o->ActiveInHierarchy()) return Fail("'" + o->Path() + "' is not active and cannot be tapped");
        std::string why;
        // A tapPoint function in the options replaces the built-in placement. Both fill `pixel`,
        // or give a reason in `why` and return false; callers must not use `pixel` after a false.
        bool placed = options_.tapPoint ? options_.tapPoint(*world_, *o, pixel, why) : TapPoint(*world_, *o, pixel, why);
        if (!placed) return Fail("cannot tap '" + o->Path() + "': " + why);
        return true;
    }

    // "frames" of a step that holds the pointer: at least one.
    bool HeldFrames(const Node& s, int64_t& frames) {
        const Node* n = s.Find("frames");
        // A missing "frames" means 1, and a value of the wrong type becomes -1 so that the next
        // test refuses it. `n` cannot be null in that message, because the default of 1 passes.
        frames = n ? (n->type == Type::Int ? n->integer : -1) : 1;
        if (frames < 1) return Fail("\"frames\" is a whole number of 1 or more, got " + Text(*n));
        return true;
    }

    // The pointer goes down for one frame, and the release waits for the next frame that runs. A
    // button that acts on release therefore needs a frames step before an expectation can see the
    // effect. In two taps in a row, the first release and the second press fall in the same frame,
    // in that order.
    void Tap(const Node&, const Node& a) {
        Vec2 pixel;
        if (!PointAt(a, pixel)) return;
        queued_.push_back({InputEvent::Kind::PointerDown, pixel, Key::None});
        Frame();
        queued_.push_back({InputEvent::Kind::PointerUp, pixel, Key::None});
    }

    // Down at the place for `frames` frames (the step runs them), up at the start of the next.
    void Hold(const Node& s, const Node& a) {
        Vec2 pixel;
        int64_t frames;
        if (!PointAt(a, pixel) || !HeldFrames(s, frames)) return;
        queued_.push_back({InputEvent::Kind::PointerDown, pixel, Key::None});
        for (int64_t i = 0; i < frames; ++i) Frame();
        queued_.push_back({InputEvent::Kind::PointerUp, pixel, Key::None});
    }

    // Down at "from" for one frame, then moved in even steps to "to" over `frames` frames,
    // up at the start of the next.
    void Drag(const Node& s, const Node& a) {
        const Node* from = a.type == Type::Object ? a.Find("from") : nullptr;
        const Node* to = a.type == Type::Object ? a.Find("to") : nullptr;
        if (!from || !to) return void(Fail("expected {\"from\": place, \"to\": place}"));
        Vec2 start, end;
        int64_t frames;
        // Both places and the frame count are settled before the first frame runs, so an error
        // leaves the input untouched. If the target object moves during the drag, the pointer
        // still goes to where it was at the start.
        if (!PointAt(*from, start) || !PointAt(*to, end) || !HeldFrames(s, frames)) return;
        queued_.push_back({InputEvent::Kind::PointerDown, start, Key::None});
        Frame();
        MoveOver(start, end, frames);
        queued_.push_back({InputEvent::Kind::PointerUp, end, Key::None});
    }

    // Queues one move and runs one frame per step. From x = 100 to x = 200 over 4 frames the
    // pointer is at 125, 150, 175 and 200; counting from 1 makes the last t equal to 1, so the
    // move ends at `end`.
    void MoveOver(Vec2 start, Vec2 end, int64_t frames) {
        for (int64_t i = 1; i <= frames; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(frames);
            queued_.push_back({InputEvent::Kind::PointerMove, start + (end - start) * t, Key::None});
            Frame();
        }
    }

    // Goes down in the next frame that runs and stays down until pointerUp.
    void PointerDown(const Node&, const Node& a) {
        Vec2 pixel;
        if (!PointAt(a, pixel)) return;
        queued_.push_back({InputEvent::Kind::PointerDown, pixel, Key::None});
    }

    // Without "frames", the pointer is there in the next frame; with them, the step runs
    // that many frames moving it there in even steps.
    void PointerMove(const Node& s, const Node& a) {
        Vec2 pixel;
        if (!PointAt(a, pixel)) return;
        if (!s.Find("frames")) return void(queued_.push_back({InputEvent::Kind::PointerMove, pixel, Key::None}));
        int64_t frames;
        if (!HeldFrames(s, frames)) return;
        // The input state does not know of events still in the queue, so the last queued pointer
        // position takes precedence. After a pointerDown at (10, 10) with no frame in between, the
        // move starts from (10, 10), and the press and the first move are applied in the same
        // frame.
        Vec2 start = world_->Input().PointerPosition();
        for (const InputEvent& e : queued_)
            if (e.kind == InputEvent::Kind::PointerDown || e.kind == InputEvent::Kind::PointerMove) start = e.at;
        MoveOver(start, pixel, frames);
    }

    // Up at the start of the next frame; `true`, or a place to move to first.
    void PointerUp(const Node&, const Node& a) {
        Vec2 pixel = world_->Input().PointerPosition();
        // With `true` the pointer's current position is kept; anything else has to be a place
        // PointAt can resolve.
        if (!(a.type == Type::Bool && a.boolean) && !PointAt(a, pixel)) return;
        // The move is queued ahead of the release because Frame applies no position for a
        // PointerUp.
        queued_.push_back({InputEvent::Kind::PointerMove, pixel, Key::None});
        queued_.push_back({InputEvent::Kind::PointerUp, pixel, Key::None});
    }

    // ---- objects and components ----
    // The object a step's own argument names: "Path" or {"object": ...} / {"tag": ...}.
    GameObject* ArgTarget(const Node& a) {
        if (a.type == Type::String) {
            GameObject* o = FindPath(*world_, a.text);
            if (!o) Fail("no object '" + a.text + "' in the scene");
            return o;
        }
        if (a.type == Type::Object) return RequireTarget(a);
        Fail("expected an object path or {\"tag\": \"Tag\"}, got " + Text(a));
        return nullptr;
    }

    void SetActive(const Node& s, const Node& a) {
        const Node* value = s.Find("value");
        if (!value || value->type != Type::Bool) return void(Fail("a setActive step needs \"value\": true or false"));
        // ArgTarget has already reported a missing object, so null needs no further message here.
        if (GameObject* o = ArgTarget(a)) o->SetActive(value->boolean);
    }

    // {"warp": "Pakistan", "to": "Goals/Vaccine"} or "to": [x, y, z]: puts the object there at once
    // (world space), as a scripted run through a level's goals does; physics sees it next step.
    void Warp(const Node& s, const Node& a) {
        GameObject* o = ArgTarget(a);
        if (!o) return;
        const Node* to = s.Find("to");
        Vec3 p{};
        if (to && to->type == Type::String) {
            GameObject* there = FindPath(*world_, to->text);
            if (!there) return void(Fail("no object '" + to->text + "' to warp to"));
            // Reads the other object's world position at this moment; the warped object does not
            // follow it afterwards. No frame runs in this step.
            p = there->GetTransform().Position();
        } else if (to && to->type == Type::Array && to->items.size() == 3 && to->items[0].IsNumber() &&
                   to->items[1].IsNumber() && to->items[2].IsNumber()) {
            p = {static_cast<float>(to->items[0].number), static_cast<float>(to->items[1].number),
                 static_cast<float>(to->items[2].number)};
        } else {
            return void(Fail("warp takes \"to\": an object path or [x, y, z]"));
        }
        o->GetTransform().SetPosition(p);
    }

    // Gone from the scenario's look-ups at once; destroyed at the end of the next frame that runs.
    void DestroyObject(const Node&, const Node& a) {
        if (GameObject* o = ArgTarget(a)) world_->Destroy(o);
    }

    // Here the verb's own value is the component type, and the object comes from the step's
    // "object" or "tag", unlike setActive and destroy, where the value names the object.
    void SetEnabled(const Node& s, const Node& a) {
        const Node* value = s.Find("value");
        if (a.type != Type::String) return void(Fail("expected a component type, got " + Text(a)));
        if (!value || value->type != Type::Bool) return void(Fail("a setEnabled step needs \"value\": true or false"));
        GameObject* o = RequireTarget(s);
        if (!o) return;
        if (Component* c = NamedComponent(*o, a.text)) c->SetEnabled(value->boolean);
    }

    // Finds a component by type name, with separate messages for a type nobody registered (often a
    // misspelling) and for an object that lacks it.
    Component* NamedComponent(GameObject& o, const std::string& type) {
        const ComponentType* t = FindComponentType(type);
        if (!t) return Fail("no component type \"" + type + "\" is registered"), nullptr;
        Component* c = o.GetComponent(*t);
        if (!c) Fail("'" + o.Path() + "' has no " + t->name + " component");
        return c;
    }

    // JSON to a value of a field's kind (Component and Asset fields are the scene's business).
    bool ToValue(const Node& n, FieldKind kind, Value& out, std::string& why) {
        // The last element starts at 1 as the alpha of a color given with three numbers: [1, 0, 0]
        // becomes (1, 0, 0, 1).
        float f[4] = {0, 0, 0, 1};
        switch (kind) {
        case FieldKind::Bool:
            if (n.type == Type::Bool) return out = n.boolean, true;
            break;
        case FieldKind::Int:
            // The node must be of the integer type and fit in 32 bits: 2147483647 is accepted,
            // 2147483648 is refused and not wrapped.
            if (n.type == Type::Int && n.integer >= INT32_MIN && n.integer <= INT32_MAX)
                return out = static_cast<int32_t>(n.integer), true;
            break;
        case FieldKind::Float:
            // Checked after narrowing: 1e39 is finite as a double but lies beyond the range of a
            // float.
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
            // JSON null clears a reference. A path that matches nothing is an error with its own
            // message, so a misspelt name does not turn into an empty reference.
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

    // Converts a call's "arg" to the kind the method declares. A missing "arg" becomes an empty
    // value, and CallMethod then accepts or refuses it.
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
        // ComponentOf does not check the method when the step names the component, so the look-up
        // here can still come back empty.
        const MethodInfo* m = FindMethod(c->Type(), a.text);
        if (!m) return void(Fail(c->Type().name + " has no public method '" + a.text + "'"));
        Value arg;
        std::string why;
        if (!ArgValue(s.Find("arg"), m->arg, arg, why)) return void(Fail(c->Type().name + "." + m->name + ": " + why));
        if (!CallMethod(*c, a.text, arg, &why)) Fail(why);
    }

    // Serves both verbs. Without "object" or "tag" the name is that of a game-wide value,
    // otherwise of a field on a component. A read prints one line and counts neither as passed nor
    // as failed.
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
            // The setter runs only if the conversion worked. Either one leaves its reason in
            // `why`, so one message covers both.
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

    // Used by the "store" key at setup and by store steps. The JSON type picks the stored type: 1
    // is written as an int, 1.5 as a float. It stops at the first value it cannot store, with the
    // keys before it already written.
    bool SetStore(const Node& a) {
        // At setup no step has named a verb yet, so the placeholder is replaced for the messages.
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
    // Measures the shorter way round the circle: for 350 and 10 the difference is 340, so 360 -
    // 340 = 20 is compared with the tolerance. fmod first removes whole turns, so 720 and 0 are
    // the same angle.
    static bool NearAngle(float a, float b, float tol) {
        float d = std::fmod(std::fabs(a - b), 360.0f);
        return std::min(d, 360.0f - d) <= tol;
    }

    bool Same(const Value& seen, const Value& want, FieldKind kind, float tol) {
        // Values of different types are never the same. This test also makes the std::get calls
        // below valid, since `want` then holds the same alternative as `seen`.
        if (seen.index() != want.index()) return false;
        if (auto* f = std::get_if<float>(&seen)) return Near(*f, std::get<float>(want), tol);
        if (auto* v = std::get_if<Vec2>(&seen)) {
            Vec2 w = std::get<Vec2>(want);
            return Near(v->x, w.x, tol) && Near(v->y, w.y, tol);
        }
        if (auto* v = std::get_if<Vec3>(&seen)) {
            Vec3 w = std::get<Vec3>(want);
            // Rotations are compared angle by angle, so 359.99999 matches 0; other vectors compare
            // plain distances on each axis.
            auto near = kind == FieldKind::Rotation ? &NearAngle : &Near;
            return near(v->x, w.x, tol) && near(v->y, w.y, tol) && near(v->z, w.z, tol);
        }
        if (auto* c = std::get_if<Color>(&seen)) {
            Color w = std::get<Color>(want);
            return Near(c->r, w.r, tol) && Near(c->g, w.g, tol) && Near(c->b, w.b, tol) && Near(c->a, w.a, tol);
        }
        // Compares what the two references resolve to, not the reference objects themselves.
        if (auto* o = std::get_if<ObjectRef>(&seen)) return o->Get() == std::get<ObjectRef>(want).Get();
        return seen == want;
    }

    // How an expectation compares what it saw: exactly one of these keys.
    struct Comparison {
        enum class Op : uint8_t { Equals, Less, Greater, Between, OneOf } op = Op::Equals;
        const Node* node = nullptr; // the value, the bound, or the list
        float tolerance = 1e-4f;
        /// The value whose type says how to read what is seen (a store key, a scene).
        const Node* Reference() const {
            // A list stands for its first item: "between": [1, 5] reads as a whole number,
            // "oneOf": ["a", "b"] as a string. The result can be null, so callers test it.
            if ((op == Op::Between || op == Op::OneOf) && node->type == Type::Array)
                return node->items.empty() ? nullptr : &node->items[0];
            return node;
        }
    };

    // The comparison the step gives; `fallback` (a key such as "count") stands for "equals".
    bool ReadComparison(const Node& s, Comparison& c, const char* fallback = nullptr) {
        static const std::pair<const char*, Comparison::Op> kOps[] = {
            {"equals", Comparison::Op::Equals},   {"less", Comparison::Op::Less},
            {"greater", Comparison::Op::Greater}, {"between", Comparison::Op::Between},
            {"oneOf", Comparison::Op::OneOf}};
        // Doubles as the marker for "nothing found yet": a second comparison key finds node
        // already set and is refused.
        c.node = nullptr;
        for (const auto& [key, op] : kOps)
            if (const Node* n = s.Find(key)) {
                if (c.node) return Fail("an expectation compares one way: equals, less, greater, between or oneOf");
                c.node = n;
                c.op = op;
            }
        // The fallback counts only when no comparison key is present, so {"count": 2} means equals
        // 2.
        if (!c.node && fallback) c.node = s.Find(fallback), c.op = Comparison::Op::Equals;
        if (!c.node) return Fail("this expectation needs \"equals\" (or less, greater, between, oneOf)");
        if ((c.op == Comparison::Op::Less || c.op == Comparison::Op::Greater) && !c.node->IsNumber())
            return Fail("expected a number to compare with, got " + Text(*c.node));
        if (c.op == Comparison::Op::Between &&
            (c.node->type != Type::Array || c.node->items.size() != 2 || !c.node->items[0].IsNumber() ||
             !c.node->items[1].IsNumber()))
            return Fail("\"between\" takes [low, high], got " + Text(*c.node));
        if (c.op == Comparison::Op::OneOf && (c.node->type != Type::Array || c.node->items.empty()))
            return Fail("\"oneOf\" takes a list of values, got " + Text(*c.node));
        return true;
    }

    // Only whole numbers and floats can be ordered. Both fit in a double without loss; a bool or a
    // string gives false.
    static bool AsNumber(const Value& v, double& out) {
        if (auto* i = std::get_if<int32_t>(&v)) return out = *i, true;
        if (auto* f = std::get_if<float>(&v)) return out = *f, true;
        return false;
    }

    // Counts one passed or failed expectation: `seen` (of `kind`) against the comparison.
    void Compare(const std::string& what, const Value& seen, FieldKind kind, const Comparison& c) {
        using Op = Comparison::Op;
        Value want;
        std::string why;
        if (c.op == Op::Equals) {
            // An expected value that cannot be converted to the seen kind is reported as an error
            // in the step, not as a mismatch.
            if (!ToValue(*c.node, kind, want, why)) return void(Fail(what + ": " + why));
            return void(Check(Same(seen, want, kind, c.tolerance), what, Quoted(want), Quoted(seen)));
        }
        if (c.op == Op::OneOf) {
            bool any = false;
            // Each item is converted even after a match, so a list with one unusable item fails
            // however the others compare.
            for (const Node& n : c.node->items) {
                if (!ToValue(n, kind, want, why)) return void(Fail(what + ": " + why));
                any = any || Same(seen, want, kind, c.tolerance);
            }
            return void(Check(any, what, "one of " + Text(*c.node), Quoted(seen)));
        }
        double x = 0;
        if (!AsNumber(seen, x)) return void(Fail(what + ": " + Quoted(seen) + " is not a number to compare"));
        if (c.op == Op::Less) return void(Check(x < c.node->number, what, "less than " + Text(*c.node), Quoted(seen)));
        if (c.op == Op::Greater)
            return void(Check(x > c.node->number, what, "more than " + Text(*c.node), Quoted(seen)));
        const double lo = c.node->items[0].number, hi = c.node->items[1].number;
        // Both ends are included and widened by the tolerance. A float holding 0.1 is slightly
        // more than 0.1 as a double, and still lies in "between": [0, 0.1]. Less and greater above
        // are strict and use no tolerance.
        Check(x >= lo - c.tolerance && x <= hi + c.tolerance, what,
              "between " + Text(c.node->items[0]) + " and " + Text(c.node->items[1]), Quoted(seen));
    }

    // What an expectation kind saw, to be compared; `done` when the kind checked (or failed) itself.
    struct Seen {
        std::string what;
        Value value;
        FieldKind kind = FieldKind::Float;
        bool done = false;
    };
    // An expectation kind reads what it checks; false when it could not (it has said why).
    using Reader = bool (ScenarioRun::*)(const Node& s, const Comparison& c, Seen& out);
    struct ExpectKind {
        const char* name;
        Reader read;
        const char* fallback = nullptr; // a key that stands for "equals"
        bool compares = true;           // false: the kind checks by itself, with no comparison
    };
    // The names "expect" accepts. A new kind needs a reader and a row here, and any new key it
    // reads has to be added to the params of "expect" in Verbs, or Params refuses the step.
    static std::span<const ExpectKind> ExpectKinds() {
        static const ExpectKind kinds[] = {
            {"store", &ScenarioRun::SeenStore},
            {"scene", &ScenarioRun::SeenScene},
            {"timeScale", &ScenarioRun::SeenTimeScale},
            {"active", &ScenarioRun::SeenActive},
            {"exists", &ScenarioRun::SeenExists},
            {"enabled", &ScenarioRun::SeenEnabled},
            {"text", &ScenarioRun::SeenText},
            {"field", &ScenarioRun::SeenField},
            {"value", &ScenarioRun::SeenValue},
            {"position", &ScenarioRun::SeenPosition},
            {"log", &ScenarioRun::SeenLog, "count", false},
            {"noLog", &ScenarioRun::SeenNoLog, nullptr, false},
            {"count", &ScenarioRun::SeenCount},
            {"routines", &ScenarioRun::SeenRoutines},
            {"physicsStep", &ScenarioRun::SeenPhysicsStep},
            {"listenerVolume", &ScenarioRun::SeenListenerVolume},
            {"listenerPause", &ScenarioRun::SeenListenerPause},
            {"opened", &ScenarioRun::SeenOpened, "count", false},
            {"nativeCall", &ScenarioRun::SeenNativeCall, "count", false},
            {"storeCommits", &ScenarioRun::SeenStoreCommits},
        };
        return kinds;
    }

    // Finds the kind, reads the comparison, lets the reader fetch the value, then compares. The
    // comparison has to come first because some readers, such as those for the store and the
    // scene, choose what to read from the type of the expected value.
    void Expect(const Node& s, const Node& a) {
        if (a.type != Type::String) return void(Fail("expected what to check, such as \"store\", got " + Text(a)));
        verb_ = "expect " + a.text;
        const ExpectKind* kind = nullptr;
        for (const ExpectKind& k : ExpectKinds())
            if (a.text == k.name) kind = &k;
        if (!kind) {
            std::string list;
            for (const ExpectKind& k : ExpectKinds()) list += (list.empty() ? "" : ", ") + std::string(k.name);
            return void(Fail("unknown expectation '" + a.text + "'; one of " + list));
        }
        Comparison c;
        const Node* tol = s.Find("tolerance");
        // A "tolerance" in the step wins; otherwise positions get 0.01 and everything else 1e-4.
        c.tolerance = tol && tol->IsNumber() ? static_cast<float>(tol->number) : a.text == "position" ? 0.01f : 1e-4f;
        // Kinds that check by themselves compare only when asked to.
        const bool asked = kind->compares || s.Find("equals") || s.Find("less") || s.Find("greater") ||
                           s.Find("between") || s.Find("oneOf") || (kind->fallback && s.Find(kind->fallback));
        if (asked && !ReadComparison(s, c, kind->fallback)) return;
        if (!asked) c.node = nullptr;
        Seen seen;
        // False means the reader has already reported a failure, and done means it has already
        // counted its own result. Going on to Compare would count the step twice.
        if (!(this->*kind->read)(s, c, seen) || seen.done) return;
        Compare(seen.what, seen.value, seen.kind, c);
    }

    const Node* NeedString(const Node& s, const char* key) {
        const Node* n = s.Find(key);
        if (!n || n->type != Type::String) return Fail(std::string("this expectation needs \"") + key + "\": \"...\""), nullptr;
        return n;
    }

    // Fills the record and returns true so that a reader can end with it. `kind` has to fit the
    // value, because the expected JSON is converted by it.
    static bool Observe(Seen& out, std::string what, Value value, FieldKind kind) {
        out.what = std::move(what);
        out.value = std::move(value);
        out.kind = kind;
        return true;
    }

    // A count of records containing "contains": at least one when nothing is compared.
    bool ObserveCount(Seen& out, const Comparison& c, const std::string& what, const std::string& contains, size_t n) {
        if (!c.node) {
            out.done = true;
            Check(n > 0, what + " containing \"" + contains + "\"", "at least one", "none");
            return true;
        }
        return Observe(out, what + "s containing \"" + contains + "\"", static_cast<int32_t>(n), FieldKind::Int);
    }

    // ---- the expectation kinds ----
    bool SeenStore(const Node& s, const Comparison& c, Seen& out) {
        const Node* key = NeedString(s, "key");
        if (!key) return false;
        const Node* ref = c.Reference();
        const std::string what = "store '" + key->text + "'";
        // The store is asked for the type the expectation was written in: "equals": 3 reads an
        // int, "equals": 3.5 a float. With "oneOf", the first item decides for the whole list.
        if (ref && ref->type == Type::Int) return Observe(out, what, store_->GetInt(key->text), FieldKind::Int);
        if (ref && ref->type == Type::Float) return Observe(out, what, store_->GetFloat(key->text), FieldKind::Float);
        if (ref && ref->type == Type::String)
            return Observe(out, what, store_->GetString(key->text), FieldKind::String);
        return Fail("expected a whole number, a number or a string to compare with");
    }

    bool SeenScene(const Node&, const Comparison& c, Seen& out) {
        const Node* ref = c.Reference();
        // A string compares with the scene's name, a number with its build index, so the same
        // expectation can be written either way.
        if (ref && ref->type == Type::String) return Observe(out, "scene", scenes_->CurrentName(), FieldKind::String);
        if (ref && ref->IsNumber()) return Observe(out, "scene index", scenes_->CurrentIndex(), FieldKind::Int);
        return Fail("expected a scene name or build index to compare with");
    }

    bool SeenTimeScale(const Node&, const Comparison&, Seen& out) {
        return Observe(out, "time scale", world_->GetClock().TimeScale(), FieldKind::Float);
    }

    bool SeenActive(const Node& s, const Comparison&, Seen& out) {
        std::string what;
        GameObject* o = Target(s, &what);
        if (!o) return Fail("no object " + what + " in the scene");
        const Node* self = s.Find("self");
        // "self": true looks at the object's own flag; without it, an inactive parent makes the
        // object count as inactive.
        const bool own = self && self->type == Type::Bool && self->boolean;
        return Observe(out, "'" + o->Path() + "' active", own ? o->ActiveSelf() : o->ActiveInHierarchy(),
                       FieldKind::Bool);
    }

    bool SeenExists(const Node& s, const Comparison&, Seen& out) {
        std::string what;
        // A missing object is the value false here and no error, so "equals": false checks that
        // something is gone.
        GameObject* o = Target(s, &what);
        return Observe(out, "object " + what + " exists", o != nullptr, FieldKind::Bool);
    }

    bool SeenEnabled(const Node& s, const Comparison&, Seen& out) {
        const Node* type = NeedString(s, "component");
        // Each line depends on the one before, and whichever fails has reported it. The null is
        // then passed along to the single test below.
        GameObject* o = type ? RequireTarget(s) : nullptr;
        Component* c = o ? NamedComponent(*o, type->text) : nullptr;
        if (!c) return false;
        return Observe(out, "'" + o->Path() + "' " + c->Type().name + " enabled", c->Enabled(), FieldKind::Bool);
    }

    bool SeenText(const Node& s, const Comparison&, Seen& out) {
        GameObject* o = RequireTarget(s);
        if (!o) return false;
        for (Component* c : o->Components()) {
            const FieldInfo* f = c->Alive() ? FindField(c->Type(), "text") : nullptr;
            // Takes the first living component whose "text" field is a single string; arrays and
            // fields of other kinds are passed over.
            if (f && f->kind == FieldKind::String && !f->isArray)
                return Observe(out, "'" + o->Path() + "' text", GetFieldValue(*c, *f), FieldKind::String);
        }
        return Fail("'" + o->Path() + "' has no component with a text");
    }

    bool SeenField(const Node& s, const Comparison&, Seen& out) {
        const Node* field = NeedString(s, "field");
        GameObject* o = field ? RequireTarget(s) : nullptr;
        Component* c = o ? ComponentOf(*o, s, field->text, false) : nullptr;
        if (!c) return false;
        const FieldInfo* f = FindField(c->Type(), field->text);
        if (!f) return Fail(c->Type().name + " has no field '" + field->text + "'");
        if (f->isArray || f->kind == FieldKind::Asset) return Fail("array and asset fields cannot be compared");
        // ToValue refuses the Component kind, so such a field is compared as an object reference:
        // the step gives an object's path, or null for none.
        return Observe(out, "'" + o->Path() + "' " + c->Type().name + "." + f->name, GetFieldValue(*c, *f),
                       f->kind == FieldKind::Component ? FieldKind::Object : f->kind);
    }

    bool SeenValue(const Node& s, const Comparison&, Seen& out) {
        const Node* name = NeedString(s, "name");
        if (!name) return false;
        StaticInfo* st = FindStatic(name->text);
        if (!st) return Fail("no game-wide value '" + name->text + "' is registered");
        return Observe(out, name->text, GetStaticValue(*st), st->kind);
    }

    bool SeenPosition(const Node& s, const Comparison&, Seen& out) {
        GameObject* o = RequireTarget(s);
        if (!o) return false;
        const Node* local = s.Find("local");
        const bool isLocal = local && local->type == Type::Bool && local->boolean;
        const Vec3 p = isLocal ? o->GetTransform().LocalPosition() : o->GetTransform().Position();
        return Observe(out, "'" + o->Path() + "' " + (isLocal ? "local position" : "position"), p, FieldKind::Vec3);
    }

    bool SeenLog(const Node& s, const Comparison& c, Seen& out) {
        const Node* contains = NeedString(s, "contains");
        if (!contains) return false;
        return ObserveCount(out, c, "log line", contains->text, log::Count(contains->text));
    }

    bool SeenNoLog(const Node& s, const Comparison&, Seen& out) {
        const Node* contains = NeedString(s, "contains");
        if (!contains) return false;
        const size_t n = log::Count(contains->text);
        // Counts its own result in Check, so Expect must not compare anything afterwards.
        out.done = true;
        Check(n == 0, "log line containing \"" + contains->text + "\"", "none", std::to_string(n));
        return true;
    }

    bool SeenCount(const Node& s, const Comparison& c, Seen& out) {
        const Node* tag = NeedString(s, "tag");
        if (!tag) return false;
        const Node* ref = c.Reference();
        if (c.op == Comparison::Op::Equals && ref && ref->type != Type::Int)
            return Fail("expected a whole number to compare with");
        return Observe(out, "objects tagged '" + tag->text + "'", static_cast<int32_t>(world_->CountWithTag(tag->text)),
                       FieldKind::Int);
    }

    // Routines that have not ended: the world's, or those of one object (one component with "component").
    bool SeenRoutines(const Node& s, const Comparison&, Seen& out) {
        if (!s.Find("object") && !s.Find("tag"))
            return Observe(out, "running routines", static_cast<int32_t>(world_->Routines().ActiveCount()),
                           FieldKind::Int);
        GameObject* o = RequireTarget(s);
        if (!o) return false;
        uint32_t n = 0;
        std::string owner = "'" + o->Path() + "'";
        if (const Node* type = s.Find("component")) {
            Component* c = type->type == Type::String ? NamedComponent(*o, type->text) : nullptr;
            // NamedComponent has already reported a missing type or component; only a "component"
            // that is not a string still needs its message here.
            if (!c) return type->type == Type::String ? false : Fail("\"component\" names a component type");
            n = c->RoutineCount();
            owner += " " + c->Type().name;
        } else {
            for (Component* c : o->Components()) n += c->RoutineCount();
        }
        return Observe(out, "running routines of " + owner, static_cast<int32_t>(n), FieldKind::Int);
    }

    bool SeenPhysicsStep(const Node&, const Comparison&, Seen& out) {
        return Observe(out, "fixed physics step", world_->GetClock().FixedDeltaTime(), FieldKind::Float);
    }

    bool SeenListenerVolume(const Node&, const Comparison&, Seen& out) {
        return Observe(out, "listener volume", AudioListener::volume, FieldKind::Float);
    }

    bool SeenListenerPause(const Node&, const Comparison&, Seen& out) {
        return Observe(out, "listener pause", AudioListener::pause, FieldKind::Bool);
    }

    // Addresses handed to the opener (links and mails), as "address" or the opener's arguments after its name.
    bool SeenOpened(const Node& s, const Comparison& c, Seen& out) {
        const Node* contains = NeedString(s, "contains");
        if (!contains) return false;
        const UrlOpener* opener = world_->Service<UrlOpener>();
        if (!opener) return Fail("this run has no link opener");
        size_t n = 0;
        for (const std::vector<std::string>& argv : opener->Launched()) {
            std::string text;
            // Starts at 1 to leave out the program name, so an entry {"opener", "a", "b"} is
            // searched as "a b". An entry counts once, however often the text occurs in it.
            for (size_t i = 1; i < argv.size(); ++i) text += (i > 1 ? " " : "") + argv[i];
            if (text.find(contains->text) != std::string::npos) ++n;
        }
        return ObserveCount(out, c, "opened address", contains->text, n);
    }

    // Platform calls carried out, as "Class.method(arg, arg)".
    bool SeenNativeCall(const Node& s, const Comparison& c, Seen& out) {
        const Node* contains = NeedString(s, "contains");
        if (!contains) return false;
        const NativeBridge* bridge = world_->Service<NativeBridge>();
        if (!bridge) return Fail("this run has no platform bridge");
        size_t n = 0;
        for (const NativeBridge::CallRecord& r : bridge->Calls()) {
            // A record with class "A", method "b" and arguments 1 and 2 reads "A.b(1, 2)", so a
            // step can match the class, the method or the start of the argument list.
            std::string text = r.className + "." + r.method + "(";
            for (size_t i = 0; i < r.args.size(); ++i) text += (i ? ", " : "") + r.args[i];
            if ((text + ")").find(contains->text) != std::string::npos) ++n;
        }
        return ObserveCount(out, c, "platform call", contains->text, n);
    }

    bool SeenStoreCommits(const Node&, const Comparison&, Seen& out) {
        // An empty path marks a store in memory. Failing here keeps a scenario from comparing a
        // commit count when nothing goes to disk.
        if (store_->Path().empty()) return Fail("the store is in memory; \"store\": \"file\" counts disk commits");
        return Observe(out, "store commits", static_cast<int32_t>(store_->CommitCount()), FieldKind::Int);
    }

    // The references belong to the caller and have to outlive the run; totals_ is shared by all
    // files of one call.
    const std::string& file_;
    ContentLibrary& content_;
    const ScenarioOptions& options_;
    std::ostream& out_;
    ScenarioTotals& totals_;
    // These three point to things owned by Execute's locals or by the install hook. They are set
    // once the world is complete and must not be used outside that time.
    World* world_ = nullptr;
    Store* store_ = nullptr;
    SceneManager* scenes_ = nullptr;
    // Input for the next Frame, which applies and clears it. Steps leave releases here on purpose,
    // so it is often not empty between steps.
    std::vector<InputEvent> queued_;
    std::string step_ = "setup";
    // More than a label for messages: Params, Keys and SetOrRead choose what to do by it, so it
    // has to hold the plain verb name when they run. Expect adds the kind to it only after Params
    // is done.
    std::string verb_ = "?";
};

} // namespace

// Runs the files in order with one content library for all of them, the caller's or one opened
// from assetsRoot. The log's echo setting is changed for the duration and put back before the
// final line is printed. A caller can tell success from the failed count of the returned totals.
ScenarioTotals RunScenarioFiles(const std::vector<std::string>& files, const ScenarioOptions& options,
                                std::ostream& out) {
    ScenarioTotals totals;
    const bool echo = log::GetSettings().echo;
    log::GetSettings().echo = options.echoLog;
    std::optional<ContentLibrary> own;
    if (!options.content) {
        own.emplace(options.assetsRoot);
        ProblemList manifest;
        own->LoadManifest(manifest); // a faulty manifest shows when a scenario loads a scene from it
    }
    ContentLibrary& content = options.content ? *options.content : *own;
    for (const std::string& file : files) {
        // The totals keep running over all files, so a file's own result is a difference: 5 passed
        // before and 8 after means 3 for this file. With a single file that line is left out, as
        // the closing line says the same.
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
