/*
 * Turns the JSON text of an animation set into an AnimationSet whose cross-references are already
 * indices, and keeps sets made in code under ids. LoadFile reads the text and passes it to
 * FromJson, which runs an AnimationSetParser over the parsed tree. The parser reads parameters,
 * then each layer's states, then its transitions, so names are looked up among things already
 * read. Problems go to one ContentReader while parsing carries on, but a single problem is enough
 * for no set to be returned. AnimationLibrary stands apart from this path and stores finished
 * sets.
 */
#include "platform/anim/animation_set.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/log.h"
#include "platform/data/content_reader.h"

namespace platform {

using json::Node;

namespace {

// The casts matter because std::tolower is undefined for negative char values, which bytes above
// 127 can be.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Serves both directions of the conversion, so a new WrapMode needs a row here; without one its
// name cannot be parsed and WrapModeName calls it "once".
constexpr struct {
    const char* name;
    WrapMode mode;
} kWrapNames[] = {
    {"once", WrapMode::Once},
    {"loop", WrapMode::Loop},
    {"pingpong", WrapMode::PingPong},
    {"clampforever", WrapMode::ClampForever},
};

} // namespace

// Leaves out untouched when the name is unknown, so a caller's default survives.
bool ParseWrapMode(std::string_view name, WrapMode& out) {
    for (const auto& w : kWrapNames)
        if (EqualsNoCase(name, w.name)) {
            out = w.mode;
            return true;
        }
    return false;
}

const char* WrapModeName(WrapMode mode) {
    for (const auto& w : kWrapNames)
        if (w.mode == mode) return w.name;
    return "once";
}

int32_t AnimLayer::FindState(NameId id) const {
    // Unset names hold kNoName, so it is refused here rather than matched against an entry without
    // a name.
    if (id == kNoName) return -1;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == id) return static_cast<int32_t>(i);
    return -1;
}

int32_t AnimationSet::FindParameter(NameId id) const {
    if (id == kNoName) return -1;
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == id) return static_cast<int32_t>(i);
    return -1;
}

int32_t AnimationSet::FindClip(NameId id) const {
    if (id == kNoName) return -1;
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name == id) return static_cast<int32_t>(i);
    return -1;
}

// ---------------------------------------------------------------------------
// Parsing: the whole file is checked and every problem is collected, so a
// designer fixes a file in one pass.

class AnimationSetParser {
public:
    explicit AnimationSetParser(ContentReader& r) : r_(r) {}

    // Parameters come before layers because a transition's conditions are stored as parameter
    // indices. A root that is not an object ends the parse at once; later problems take effect
    // through the Clean check at the end.
    std::shared_ptr<AnimationSet> Parse(const Node& root) {
        auto set = std::make_shared<AnimationSet>();
        set->source_ = r_.File();
        if (!r_.ExpectObject(root)) return nullptr;
        r_.CheckKeys(root, "", {"name", "comment", "parameters", "layers", "clips"});
        ParseParameters(root, *set);
        ParseLayers(root, *set);
        ParseClips(root, *set);
        if (set->layers_.empty() && set->clips_.empty())
            r_.Problem(ProblemKind::BadStructure, root, "", "needs at least one layer or one clip");
        return r_.Clean() ? set : nullptr;
    }

private:
    // A transition with its conditions still beside it, until Arrange fixes its place in the layer
    // and its range in the layer's condition list.
    struct PendingTransition {
        AnimTransition t;
        std::vector<AnimCondition> conditions;
    };

    void Error(const Node& at, const std::string& path, const std::string& what) {
        r_.Problem(ProblemKind::BadStructure, at, path, what);
    }

    // Null means either that the key is absent, which is not reported, or that its value is not a
    // list, which is. A caller that needs the list must check for the absent key itself.
    const Node* Array(const Node& obj, const char* key, const std::string& path) {
        const Node* v = obj.Find(key);
        if (!v) return nullptr;
        if (v->type != Node::Type::Array) {
            Error(*v, path, "must be a list");
            return nullptr;
        }
        return v;
    }

    // A missing required key is reported at the enclosing object, since it has no node of its own
    // to point at. A missing optional key is no error but still returns false, so callers can tell
    // a given value from a default.
    bool String(const Node& obj, const char* key, const std::string& path, std::string& out, bool required) {
        const Node* v = obj.Find(key);
        if (!v) {
            if (required) Error(obj, path, "missing");
            return false;
        }
        return r_.Text(*v, path, out);
    }

    // A missing key leaves out alone, which is how the initial values in the structs serve as the
    // format's defaults.
    bool Number(const Node& obj, const char* key, const std::string& path, float& out, bool required, double min,
                double max = kMaxFloat) {
        const Node* v = obj.Find(key);
        if (!v) {
            if (required) Error(obj, path, "missing");
            return false;
        }
        return r_.Number(*v, path, min, max, out);
    }

    bool Bool(const Node& obj, const char* key, const std::string& path, bool& out) {
        const Node* v = obj.Find(key);
        return v && r_.Bool(*v, path, out);
    }

    void ParseParameters(const Node& root, AnimationSet& set) {
        const Node* list = Array(root, "parameters", "parameters");
        if (!list) return;
        for (size_t i = 0; i < list->items.size(); ++i) {
            const Node& p = list->items[i];
            const std::string path = "parameters[" + Idx(i) + "]";
            if (!r_.ExpectObject(p, path)) continue;
            r_.CheckKeys(p, path, {"name", "default", "comment"});
            AnimParameter param;
            std::string name;
            if (!String(p, "name", path + ".name", name, true)) continue;
            param.name = InternName(name);
            Bool(p, "default", path + ".default", param.defaultValue);
            if (set.FindParameter(param.name) >= 0) {
                Error(p, path + ".name", "parameter '" + name + "' is listed twice");
                continue;
            }
            set.parameters_.push_back(param);
        }
    }

    void ParseLayers(const Node& root, AnimationSet& set) {
        const Node* list = Array(root, "layers", "layers");
        if (!list) return;
        for (size_t i = 0; i < list->items.size(); ++i) {
            const std::string path = "layers[" + Idx(i) + "]";
            if (!r_.ExpectObject(list->items[i], path)) continue;
            set.layers_.push_back(ParseLayer(list->items[i], path, set));
        }
    }

    // The order is fixed: states first, because the default and the transitions are looked up
    // among them, and Arrange last, because it needs all the transitions and the final list of
    // states.
    AnimLayer ParseLayer(const Node& l, const std::string& path, const AnimationSet& set) {
        r_.CheckKeys(l, path, {"name", "weight", "default", "states", "transitions", "comment"});
        AnimLayer layer;
        std::string name;
        if (String(l, "name", path + ".name", name, false)) layer.name = InternName(name);
        Number(l, "weight", path + ".weight", layer.weight, false, 0, 1);

        if (const Node* states = Array(l, "states", path + ".states")) {
            for (size_t i = 0; i < states->items.size(); ++i)
                ParseState(states->items[i], path + ".states[" + Idx(i) + "]", layer);
            // Also reached when entries were listed but each was rejected, so this error can
            // follow from earlier ones.
            if (layer.states.empty()) Error(*states, path + ".states", "a layer needs at least one state");
        } else if (!l.Find("states")) {
            // A "states" that is not a list was already reported by Array, so only the absent key
            // is left to report.
            Error(l, path + ".states", "a layer needs at least one state");
        }

        std::string def;
        if (String(l, "default", path + ".default", def, false)) {
            layer.defaultState = layer.FindState(FindName(def));
            if (layer.defaultState < 0) {
                // With no states at all the cause has been reported above, so the name is not
                // blamed as well.
                if (!layer.states.empty())
                    Error(*l.Find("default"), path + ".default", "no state named '" + def + "' in this layer");
                layer.defaultState = 0;
            }
        }

        std::vector<PendingTransition> pending;
        if (const Node* ts = Array(l, "transitions", path + ".transitions"))
            for (size_t i = 0; i < ts->items.size(); ++i)
                ParseTransition(ts->items[i], path + ".transitions[" + Idx(i) + "]", layer, set, pending);
        Arrange(layer, pending);
        return layer;
    }

    void ParseState(const Node& s, const std::string& path, AnimLayer& layer) {
        if (!r_.ExpectObject(s, path)) return;
        r_.CheckKeys(s, path, {"name", "tag", "length", "loop", "speed", "clip", "comment"});
        AnimState state;
        std::string name, tag, clip;
        const bool named = String(s, "name", path + ".name", name, true);
        if (String(s, "tag", path + ".tag", tag, false)) state.tag = InternName(tag);
        Number(s, "length", path + ".length", state.length, true, kMinSeconds);
        Bool(s, "loop", path + ".loop", state.loop);
        Number(s, "speed", path + ".speed", state.speed, false, 0);
        // The other fields are checked before giving up on a nameless state, so their problems are
        // reported in the same pass.
        if (!named) return;
        state.name = InternName(name);
        state.clip = String(s, "clip", path + ".clip", clip, false) ? InternName(clip) : state.name;
        if (layer.FindState(state.name) >= 0) {
            Error(s, path + ".name", "state '" + name + "' is listed twice in this layer");
            return;
        }
        layer.states.push_back(state);
    }

    void ParseTransition(const Node& t, const std::string& path, const AnimLayer& layer, const AnimationSet& set,
                         std::vector<PendingTransition>& out) {
        if (!r_.ExpectObject(t, path)) return;
        r_.CheckKeys(t, path, {"from", "to", "when", "exitTime", "comment"});
        // Comparing the problem count before and after tells whether this one transition was read
        // without errors, whatever earlier parts of the file reported.
        const size_t before = r_.Problems().size();
        PendingTransition p;
        std::string from, to;
        if (String(t, "from", path + ".from", from, true) && from != "*") {
            // Here -1 means not found, yet in a stored transition it means any state. The error
            // raised on the next line makes ok false below, so a misspelt state is not taken for
            // "*".
            p.t.from = layer.FindState(FindName(from));
            if (p.t.from < 0) Error(*t.Find("from"), path + ".from", "no state named '" + from + "' in this layer");
        }
        if (String(t, "to", path + ".to", to, true)) {
            p.t.to = layer.FindState(FindName(to));
            if (p.t.to < 0) Error(*t.Find("to"), path + ".to", "no state named '" + to + "' in this layer");
        }
        Number(t, "exitTime", path + ".exitTime", p.t.exitTime, false, 0);
        if (const Node* when = t.Find("when")) {
            if (when->type != Node::Type::Object) {
                Error(*when, path + ".when", "must be an object of parameter names and true/false");
            } else {
                for (const auto& [key, v] : when->members) {
                    const std::string cpath = path + ".when." + key;
                    const int32_t param = set.FindParameter(FindName(key));
                    bool value = false;
                    if (param < 0) Error(v, cpath, "no parameter named '" + key + "'");
                    else if (r_.Bool(v, cpath, value))
                        p.conditions.push_back({static_cast<uint16_t>(param), value});
                }
            }
        }
        const bool ok = r_.Problems().size() == before;
        // exitTime starts at -1 and the file may only give 0 or more, so a negative value means
        // none was given. An empty "when" counts as no condition. A transition with other problems
        // is dropped without this message.
        if (ok && p.conditions.empty() && p.t.exitTime < 0)
            Error(t, path, "needs a \"when\" or an \"exitTime\"; without either it would fire every frame");
        else if (ok)
            out.push_back(std::move(p));
    }

    // Any-state transitions in their own list; the others grouped by source state
    // (file order kept within each group), so a state's transitions are one range.
    static void Arrange(AnimLayer& layer, std::vector<PendingTransition>& pending) {
        // Copies the conditions to the end of the layer's list and records their range. If two
        // conditions are stored already and this transition has three, it gets firstCondition 2
        // and conditionCount 3.
        auto append = [&layer](std::vector<AnimTransition>& list, PendingTransition& p) {
            p.t.firstCondition = static_cast<uint32_t>(layer.conditions.size());
            p.t.conditionCount = static_cast<uint32_t>(p.conditions.size());
            layer.conditions.insert(layer.conditions.end(), p.conditions.begin(), p.conditions.end());
            list.push_back(p.t);
        };
        for (PendingTransition& p : pending)
            if (p.t.from < 0) append(layer.anyState, p);
        // Each state gathers its own transitions in turn. With two states and transitions from
        // states 1, 0, 1 in the file, the list is ordered 0, 1, 1: state 0 gets first 0 and count
        // 1, state 1 gets first 1 and count 2. A state with none gets count 0.
        for (size_t s = 0; s < layer.states.size(); ++s) {
            layer.states[s].firstTransition = static_cast<uint32_t>(layer.transitions.size());
            for (PendingTransition& p : pending)
                if (p.t.from == static_cast<int32_t>(s)) append(layer.transitions, p);
            layer.states[s].transitionCount =
                static_cast<uint32_t>(layer.transitions.size()) - layer.states[s].firstTransition;
        }
    }

    void ParseClips(const Node& root, AnimationSet& set) {
        const Node* list = Array(root, "clips", "clips");
        if (!list) return;
        for (size_t i = 0; i < list->items.size(); ++i) {
            const Node& c = list->items[i];
            const std::string path = "clips[" + Idx(i) + "]";
            if (!r_.ExpectObject(c, path)) continue;
            r_.CheckKeys(c, path, {"name", "length", "wrap", "comment"});
            AnimClip clip;
            std::string name, wrap;
            const bool named = String(c, "name", path + ".name", name, true);
            Number(c, "length", path + ".length", clip.length, true, kMinSeconds);
            if (String(c, "wrap", path + ".wrap", wrap, false) && !ParseWrapMode(wrap, clip.wrap))
                Error(*c.Find("wrap"), path + ".wrap",
                      "'" + wrap + "' is not one of once, loop, pingpong, clampforever");
            // As with states, a nameless clip has its other fields checked before it is dropped.
            if (!named) continue;
            clip.name = InternName(name);
            if (set.FindClip(clip.name) >= 0) {
                Error(c, path + ".name", "clip '" + name + "' is listed twice");
                continue;
            }
            set.clips_.push_back(clip);
        }
    }

    static std::string Idx(size_t i) { return std::to_string(i); }

    // Lengths are seconds above 0; a float must hold every number taken.
    static constexpr double kMinSeconds = 1e-6;
    static constexpr double kMaxFloat = 3.0e38;

    // The section methods return no status; they report through this reader, and Parse asks it at
    // the end. It must outlive the parser.
    ContentReader& r_;
};

std::shared_ptr<const AnimationSet> AnimationSet::FromJson(std::string_view text, const std::string& source,
                                                           ProblemList& problems) {
    ContentReader r(source, problems);
    Node root;
    // Text that cannot be parsed into a tree ends here, so none of the field checks run on it.
    if (!r.ParseText(text, root)) return nullptr;
    auto set = AnimationSetParser(r).Parse(root);
    return r.Clean() ? set : nullptr;
}

std::shared_ptr<const AnimationSet> AnimationSet::FromJson(std::string_view text, std::string_view source,
                                                           std::vector<std::string>* errors) {
    ProblemList problems;
    // Passing a ProblemList selects the other overload, so this does not call itself.
    auto set = FromJson(text, std::string(source), problems);
    for (const ContentProblem& p : problems) {
        std::string line = FormatProblem(p);
        if (errors) errors->push_back(std::move(line));
        else LOG_ERROR("animation set %s; set not loaded", line.c_str());
    }
    return set;
}

std::shared_ptr<const AnimationSet> AnimationSet::LoadFile(const std::string& path, std::vector<std::string>* errors) {
    std::string text;
    // No reader exists yet at this point, so the message is built by hand and has no line number.
    if (!ReadContentFile(path, text)) {
        std::string msg = path + ": cannot be read";
        if (errors) errors->push_back(msg);
        else LOG_ERROR("animation set %s; set not loaded", msg.c_str());
        return nullptr;
    }
    return FromJson(text, path, errors);
}

// ---------------------------------------------------------------------------

AnimationLibrary& AnimationLibrary::Shared() {
    static AnimationLibrary library;
    return library;
}

// Ids count up from 0x80000000, so the first set gets that id and the next 0x80000001. If the
// counter wraps round, 0 and ids still in use are skipped. A null set is not stored and gives back
// a default id.
AnimationSetAsset AnimationLibrary::Add(std::shared_ptr<const AnimationSet> set) {
    if (!set) return {};
    while (sets_.count(nextOwnId_) || nextOwnId_ == 0) ++nextOwnId_;
    AnimationSetAsset id{nextOwnId_++};
    sets_[id.id] = std::move(set);
    return id;
}

std::shared_ptr<const AnimationSet> AnimationLibrary::Find(AnimationSetAsset id) const {
    auto it = sets_.find(id.id);
    // Returns a shared reference of its own, so the set stays alive for the caller even after
    // Remove or Clear.
    return it == sets_.end() ? nullptr : it->second;
}

void AnimationLibrary::Remove(AnimationSetAsset id) { sets_.erase(id.id); }
// nextOwnId_ is not reset, so until the counter wraps an id from before the Clear finds nothing
// rather than a newer set.
void AnimationLibrary::Clear() { sets_.clear(); }

} // namespace platform
