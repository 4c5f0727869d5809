#include "platform/anim/animation_set.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace platform {

using Json = nlohmann::json;

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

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
    AnimationSetParser(std::string_view source, std::vector<std::string>& errors)
        : source_(source), errors_(errors) {}

    std::shared_ptr<AnimationSet> Parse(const Json& root) {
        auto set = std::make_shared<AnimationSet>();
        set->source_ = std::string(source_);
        if (!root.is_object()) {
            Error("", "the file must hold one object");
            return nullptr;
        }
        CheckKeys(root, "", {"name", "comment", "parameters", "layers", "clips"});
        ParseParameters(root, *set);
        ParseLayers(root, *set);
        ParseClips(root, *set);
        if (set->layers_.empty() && set->clips_.empty()) Error("", "needs at least one layer or one clip");
        return errors_.empty() ? set : nullptr;
    }

private:
    struct PendingTransition {
        AnimTransition t;
        std::vector<AnimCondition> conditions;
    };

    void Error(const std::string& path, const std::string& what) {
        errors_.push_back(std::string(source_) + ": " + (path.empty() ? "" : path + ": ") + what);
    }

    void CheckKeys(const Json& obj, const std::string& path, std::initializer_list<const char*> allowed) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool known = false;
            for (const char* a : allowed) known = known || it.key() == a;
            if (!known) Error(path.empty() ? it.key() : path + "." + it.key(), "unknown field");
        }
    }

    const Json* Array(const Json& obj, const char* key, const std::string& path) {
        auto it = obj.find(key);
        if (it == obj.end()) return nullptr;
        if (!it->is_array()) {
            Error(path, "must be a list");
            return nullptr;
        }
        return &*it;
    }

    bool String(const Json& obj, const char* key, const std::string& path, std::string& out, bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Error(path, "missing");
            return false;
        }
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            Error(path, "must be a non-empty text");
            return false;
        }
        out = it->get<std::string>();
        return true;
    }

    bool Number(const Json& obj, const char* key, const std::string& path, float& out, bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Error(path, "missing");
            return false;
        }
        if (!it->is_number() || !std::isfinite(it->get<double>())) {
            Error(path, "must be a number");
            return false;
        }
        out = it->get<float>();
        return true;
    }

    bool Bool(const Json& obj, const char* key, const std::string& path, bool& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return false;
        if (!it->is_boolean()) {
            Error(path, "must be true or false");
            return false;
        }
        out = it->get<bool>();
        return true;
    }

    void ParseParameters(const Json& root, AnimationSet& set) {
        const Json* list = Array(root, "parameters", "parameters");
        if (!list) return;
        for (size_t i = 0; i < list->size(); ++i) {
            const Json& p = (*list)[i];
            const std::string path = "parameters[" + std::to_string(i) + "]";
            if (!p.is_object()) {
                Error(path, "must be an object");
                continue;
            }
            CheckKeys(p, path, {"name", "default", "comment"});
            AnimParameter param;
            std::string name;
            if (!String(p, "name", path + ".name", name, true)) continue;
            param.name = InternName(name);
            Bool(p, "default", path + ".default", param.defaultValue);
            if (set.FindParameter(param.name) >= 0) {
                Error(path + ".name", "parameter '" + name + "' is listed twice");
                continue;
            }
            set.parameters_.push_back(param);
        }
    }

    void ParseLayers(const Json& root, AnimationSet& set) {
        const Json* list = Array(root, "layers", "layers");
        if (!list) return;
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string path = "layers[" + std::to_string(i) + "]";
            if (!(*list)[i].is_object()) {
                Error(path, "must be an object");
                continue;
            }
            set.layers_.push_back(ParseLayer((*list)[i], path, set));
        }
    }

    AnimLayer ParseLayer(const Json& l, const std::string& path, const AnimationSet& set) {
        CheckKeys(l, path, {"name", "weight", "default", "states", "transitions", "comment"});
        AnimLayer layer;
        std::string name;
        if (String(l, "name", path + ".name", name, false)) layer.name = InternName(name);
        if (Number(l, "weight", path + ".weight", layer.weight, false) && (layer.weight < 0 || layer.weight > 1))
            Error(path + ".weight", "must lie between 0 and 1 (got " + Num(layer.weight) + ")");

        if (const Json* states = Array(l, "states", path + ".states"))
            for (size_t i = 0; i < states->size(); ++i)
                ParseState((*states)[i], path + ".states[" + Idx(i) + "]", layer);
        if (layer.states.empty()) Error(path + ".states", "a layer needs at least one state");

        std::string def;
        if (String(l, "default", path + ".default", def, false)) {
            layer.defaultState = layer.FindState(FindName(def));
            if (layer.defaultState < 0) {
                if (!layer.states.empty()) Error(path + ".default", "no state named '" + def + "' in this layer");
                layer.defaultState = 0;
            }
        }

        std::vector<PendingTransition> pending;
        if (const Json* ts = Array(l, "transitions", path + ".transitions"))
            for (size_t i = 0; i < ts->size(); ++i)
                ParseTransition((*ts)[i], path + ".transitions[" + Idx(i) + "]", layer, set, pending);
        Arrange(layer, pending);
        return layer;
    }

    void ParseState(const Json& s, const std::string& path, AnimLayer& layer) {
        if (!s.is_object()) {
            Error(path, "must be an object");
            return;
        }
        CheckKeys(s, path, {"name", "tag", "length", "loop", "speed", "clip", "comment"});
        AnimState state;
        std::string name, tag, clip;
        const bool named = String(s, "name", path + ".name", name, true);
        if (String(s, "tag", path + ".tag", tag, false)) state.tag = InternName(tag);
        if (Number(s, "length", path + ".length", state.length, true) && !(state.length > 0))
            Error(path + ".length", "must be greater than 0 seconds (got " + Num(state.length) + ")");
        Bool(s, "loop", path + ".loop", state.loop);
        if (Number(s, "speed", path + ".speed", state.speed, false) && state.speed < 0)
            Error(path + ".speed", "must not be negative (got " + Num(state.speed) + ")");
        if (!named) return;
        state.name = InternName(name);
        state.clip = String(s, "clip", path + ".clip", clip, false) ? InternName(clip) : state.name;
        if (layer.FindState(state.name) >= 0) {
            Error(path + ".name", "state '" + name + "' is listed twice in this layer");
            return;
        }
        layer.states.push_back(state);
    }

    void ParseTransition(const Json& t, const std::string& path, const AnimLayer& layer, const AnimationSet& set,
                         std::vector<PendingTransition>& out) {
        if (!t.is_object()) {
            Error(path, "must be an object");
            return;
        }
        CheckKeys(t, path, {"from", "to", "when", "exitTime", "comment"});
        PendingTransition p;
        bool ok = true;
        std::string from, to;
        if (String(t, "from", path + ".from", from, true)) {
            if (from != "*") {
                p.t.from = layer.FindState(FindName(from));
                if (p.t.from < 0) {
                    Error(path + ".from", "no state named '" + from + "' in this layer");
                    ok = false;
                }
            }
        } else {
            ok = false;
        }
        if (String(t, "to", path + ".to", to, true)) {
            p.t.to = layer.FindState(FindName(to));
            if (p.t.to < 0) {
                Error(path + ".to", "no state named '" + to + "' in this layer");
                ok = false;
            }
        } else {
            ok = false;
        }
        if (Number(t, "exitTime", path + ".exitTime", p.t.exitTime, false) && p.t.exitTime < 0) {
            Error(path + ".exitTime", "must not be negative (got " + Num(p.t.exitTime) + ")");
            ok = false;
        }
        auto when = t.find("when");
        if (when != t.end()) {
            if (!when->is_object()) {
                Error(path + ".when", "must be an object of parameter names and true/false");
                ok = false;
            } else {
                for (auto it = when->begin(); it != when->end(); ++it) {
                    const std::string cpath = path + ".when." + it.key();
                    int32_t param = set.FindParameter(FindName(it.key()));
                    if (param < 0) {
                        Error(cpath, "no parameter named '" + it.key() + "'");
                        ok = false;
                    } else if (!it->is_boolean()) {
                        Error(cpath, "must be true or false");
                        ok = false;
                    } else {
                        p.conditions.push_back({static_cast<uint16_t>(param), it->get<bool>()});
                    }
                }
            }
        }
        if (ok && p.conditions.empty() && p.t.exitTime < 0) {
            Error(path, "needs a \"when\" or an \"exitTime\"; without either it would fire every frame");
            ok = false;
        }
        if (ok) out.push_back(std::move(p));
    }

    // Any-state transitions in their own list; the others grouped by source state
    // (file order kept within each group), so a state's transitions are one range.
    static void Arrange(AnimLayer& layer, std::vector<PendingTransition>& pending) {
        auto append = [&layer](std::vector<AnimTransition>& list, PendingTransition& p) {
            p.t.firstCondition = static_cast<uint32_t>(layer.conditions.size());
            p.t.conditionCount = static_cast<uint32_t>(p.conditions.size());
            layer.conditions.insert(layer.conditions.end(), p.conditions.begin(), p.conditions.end());
            list.push_back(p.t);
        };
        for (PendingTransition& p : pending)
            if (p.t.from < 0) append(layer.anyState, p);
        for (size_t s = 0; s < layer.states.size(); ++s) {
            layer.states[s].firstTransition = static_cast<uint32_t>(layer.transitions.size());
            for (PendingTransition& p : pending)
                if (p.t.from == static_cast<int32_t>(s)) append(layer.transitions, p);
            layer.states[s].transitionCount =
                static_cast<uint32_t>(layer.transitions.size()) - layer.states[s].firstTransition;
        }
    }

    void ParseClips(const Json& root, AnimationSet& set) {
        const Json* list = Array(root, "clips", "clips");
        if (!list) return;
        for (size_t i = 0; i < list->size(); ++i) {
            const Json& c = (*list)[i];
            const std::string path = "clips[" + Idx(i) + "]";
            if (!c.is_object()) {
                Error(path, "must be an object");
                continue;
            }
            CheckKeys(c, path, {"name", "length", "wrap", "comment"});
            AnimClip clip;
            std::string name, wrap;
            const bool named = String(c, "name", path + ".name", name, true);
            if (Number(c, "length", path + ".length", clip.length, true) && !(clip.length > 0))
                Error(path + ".length", "must be greater than 0 seconds (got " + Num(clip.length) + ")");
            if (String(c, "wrap", path + ".wrap", wrap, false) && !ParseWrapMode(wrap, clip.wrap))
                Error(path + ".wrap", "'" + wrap + "' is not one of once, loop, pingpong, clampforever");
            if (!named) continue;
            clip.name = InternName(name);
            if (set.FindClip(clip.name) >= 0) {
                Error(path + ".name", "clip '" + name + "' is listed twice");
                continue;
            }
            set.clips_.push_back(clip);
        }
    }

    static std::string Idx(size_t i) { return std::to_string(i); }
    static std::string Num(float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }

    std::string_view source_;
    std::vector<std::string>& errors_;
};

std::shared_ptr<const AnimationSet> AnimationSet::FromJson(std::string_view text, std::string_view source,
                                                           std::vector<std::string>* errors) {
    std::vector<std::string> local;
    std::vector<std::string>& out = errors ? *errors : local;
    const size_t before = out.size();
    std::shared_ptr<AnimationSet> set;
    try {
        Json root = Json::parse(text.begin(), text.end());
        std::vector<std::string> found;
        set = AnimationSetParser(source, found).Parse(root);
        out.insert(out.end(), found.begin(), found.end());
    } catch (const Json::parse_error& e) {
        out.push_back(std::string(source) + ": not valid JSON (" + e.what() + ")");
    }
    if (!errors)
        for (size_t i = before; i < out.size(); ++i) LOG_ERROR("animation set %s; set not loaded", out[i].c_str());
    return set;
}

std::shared_ptr<const AnimationSet> AnimationSet::LoadFile(const std::string& path, std::vector<std::string>* errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::string msg = path + ": cannot be read";
        if (errors) errors->push_back(msg);
        else LOG_ERROR("animation set %s; set not loaded", msg.c_str());
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return FromJson(text.str(), path, errors);
}

// ---------------------------------------------------------------------------

AnimationLibrary& AnimationLibrary::Shared() {
    static AnimationLibrary library;
    return library;
}

AnimationSetAsset AnimationLibrary::Add(std::shared_ptr<const AnimationSet> set) {
    if (!set) return {};
    while (sets_.count(nextOwnId_) || nextOwnId_ == 0) ++nextOwnId_;
    AnimationSetAsset id{nextOwnId_++};
    sets_[id.id] = std::move(set);
    return id;
}

std::shared_ptr<const AnimationSet> AnimationLibrary::Find(AnimationSetAsset id) const {
    auto it = sets_.find(id.id);
    return it == sets_.end() ? nullptr : it->second;
}

void AnimationLibrary::Remove(AnimationSetAsset id) { sets_.erase(id.id); }
void AnimationLibrary::Clear() { sets_.clear(); }

} // namespace platform
