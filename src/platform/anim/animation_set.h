#pragma once
// Animation sets: the state machines animators run and the clip lists the
// legacy clip player plays, loaded from JSON files under assets/animation/.
//
// A set is immutable once loaded and shared (std::shared_ptr<const ...>) by every
// animator that uses it, so swapping sets at run time is a pointer change.
//
// File format
// -----------
//   {
//     "parameters": [
//       {"name": "Attacking"},                       // bool, false unless "default" says otherwise
//       {"name": "canidle", "default": true}
//     ],
//     "layers": [                                     // layer 0 first
//       {
//         "name": "Base",
//         "weight": 1.0,                              // 0..1, default 1
//         "default": "Idle",                          // entered at start; default: the first state
//         "states": [
//           {"name": "Idle",  "tag": "idle",   "length": 2.0, "loop": true},
//           {"name": "Punch", "tag": "Action", "length": 0.8, "speed": 1.2, "clip": "punch_right"}
//         ],
//         "transitions": [
//           {"from": "Idle",  "to": "Punch", "when": {"Attacking": true}},
//           {"from": "Punch", "to": "Idle",  "exitTime": 1.0},
//           {"from": "*",     "to": "Idle",  "when": {"Attacking": false, "canidle": true}}
//         ]
//       }
//     ],
//     "clips": [                                      // for the legacy clip player
//       {"name": "Fire", "length": 2.5, "wrap": "once"}
//     ]
//   }
//
// States: "name" (required, unique in its layer), "tag" (optional), "length"
// (seconds of one run, > 0, required), "loop" (default false), "speed" (playback
// factor >= 0, default 1), "clip" (the motion the renderer shows; default: the
// state's name).
//
// Transitions: "from" names a state of the layer or "*" (any state), "to" a state
// of the layer; "when" lists bool parameters and the value each must have (all
// must hold); "exitTime" (optional) is the normalised time the state must have
// reached, loops counted (1.0: the end of the first run). A transition needs a
// "when" or an "exitTime". Each frame a layer takes at most one transition: the
// any-state ones first, then those from its current state, in file order. An
// any-state transition never re-enters the state the layer is already in.
// Transitions are instant and the new state starts at its beginning.
//
// Clips: "name" (required, unique), "length" (seconds, > 0), "wrap": "once"
// (default: stops at its end), "loop", "pingpong" or "clampforever" (holds its
// last frame and counts as playing).
//
// A file needs at least one layer or one clip. Keys starting with '_' are notes.
// Loading checks the whole file with the data module's reader and reports every
// problem as "<file>:<line>: field '<field path>': <kind>: <what is wrong>".
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/name_table.h"
#include "platform/data/content_problem.h"
#include "platform/reflect/asset_ref.h"

namespace platform {

enum class WrapMode : uint8_t { Once, Loop, PingPong, ClampForever };

/// "once", "loop", "pingpong", "clampforever" (any case); false when the name is none of them.
bool ParseWrapMode(std::string_view name, WrapMode& out);
const char* WrapModeName(WrapMode mode);

struct AnimParameter {
    NameId name = kNoName;
    bool defaultValue = false;
};

struct AnimCondition {
    uint16_t parameter = 0; // index into the set's parameters
    bool value = true;
};

struct AnimTransition {
    int32_t from = -1;        // state index in the layer; -1 for any state
    int32_t to = 0;           // state index in the layer
    float exitTime = -1;      // normalised time, loops counted; negative: none
    uint32_t firstCondition = 0;
    uint32_t conditionCount = 0;
};

struct AnimState {
    NameId name = kNoName;
    NameId tag = kNoName;
    NameId clip = kNoName;
    float length = 1;         // seconds of one run
    float speed = 1;          // playback factor
    bool loop = false;
    uint32_t firstTransition = 0; // this state's outgoing transitions in the layer's list
    uint32_t transitionCount = 0;
};

struct AnimLayer {
    NameId name = kNoName;
    float weight = 1;
    int32_t defaultState = 0;
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyState;    // from "*", file order
    std::vector<AnimTransition> transitions; // grouped by source state, file order within each
    std::vector<AnimCondition> conditions;

    /// Index of the state with this name, or -1.
    int32_t FindState(NameId name) const;
};

struct AnimClip {
    NameId name = kNoName;
    float length = 1; // seconds
    WrapMode wrap = WrapMode::Once;
};

class AnimationSet {
public:
    /// Parses a set. On any problem returns nullptr; each problem goes to `errors` when
    /// given, else to the log (one error line each). `source` names the file in messages.
    static std::shared_ptr<const AnimationSet> FromJson(std::string_view text, std::string_view source,
                                                        std::vector<std::string>* errors = nullptr);
    /// The same, every problem (file and line) appended to `problems`.
    static std::shared_ptr<const AnimationSet> FromJson(std::string_view text, const std::string& source,
                                                        ProblemList& problems);
    /// Reads and parses a file; an unreadable file is one error.
    static std::shared_ptr<const AnimationSet> LoadFile(const std::string& path,
                                                        std::vector<std::string>* errors = nullptr);

    const std::string& Source() const { return source_; }
    std::span<const AnimLayer> Layers() const { return layers_; }
    std::span<const AnimParameter> Parameters() const { return parameters_; }
    std::span<const AnimClip> Clips() const { return clips_; }

    /// Index of the parameter / clip with this name, or -1.
    int32_t FindParameter(NameId name) const;
    int32_t FindClip(NameId name) const;

private:
    friend class AnimationSetParser;
    std::string source_;
    std::vector<AnimParameter> parameters_;
    std::vector<AnimLayer> layers_;
    std::vector<AnimClip> clips_;
};

/// Sets made in code (tools, tests, generated content) under ids of their own.
/// Asset fields look here when the world's asset registry does not know the id
/// (see anim_assets.h); Add hands out ids from the top half of the range so they
/// never meet the registry's. Sets are shared: an animator keeps the set it took alive.
class AnimationLibrary {
public:
    static AnimationLibrary& Shared();

    AnimationSetAsset Add(std::shared_ptr<const AnimationSet> set);
    /// The set stored under `id`, or null.
    std::shared_ptr<const AnimationSet> Find(AnimationSetAsset id) const;
    void Remove(AnimationSetAsset id);
    void Clear();

private:
    std::unordered_map<uint32_t, std::shared_ptr<const AnimationSet>> sets_;
    uint32_t nextOwnId_ = 0x80000000u;
};

} // namespace platform
