/*
 * Turns JSON text into an immutable set of pose clips, evaluates their keyframe channels at a
 * given time, and hands finished sets out by asset id. Loading goes through a parser that fills a
 * PoseClips in passes: blend flags, file-wide settings, names, clip bodies, then blends, each pass
 * relying on the earlier ones. Problems are collected rather than thrown, and a single new one
 * makes the whole file come back as null. Sampling relies on what the parser enforces: strictly
 * rising key times, as many values as times, and sign-aligned quaternions.
 */
#include "platform/anim/pose_clips.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/data/content_reader.h"
#include "platform/core/world.h"
#include "platform/data/asset_registry.h"
#include "platform/data/json_tree.h"

namespace platform {

// ---------------------------------------------------------------------------
// Reading

class PoseClipsParser {
public:
    PoseClipsParser(PoseClips& out, const std::string& file, ProblemList& problems)
        : out_(out), reader_(file, problems) {}

    // Reads the whole file, going on after most faults so that one load reports as many problems
    // as possible. Parse calls MarkBlends first, because CheckBlend asks for those flags.
    void Run(const json::Node& root) {
        if (root.type != json::Node::Type::Object) return Fail(root, "", "a clip file is an object with \"clips\"");
        const json::Node* clips = nullptr;
        // The clip list is only remembered in this loop. The default interpolation must be settled
        // before ReadClip copies it, and "interpolation" may stand after "clips" in the file.
        for (const auto& [key, value] : root.members) {
            // A leading underscore marks a key to be ignored at this level, as it does for masks,
            // clip fields, bones and channels, so notes can be kept in the file without raising
            // "unknown key".
            if (!key.empty() && key[0] == '_') continue;
            if (key == "interpolation") ReadInterpolation(value, "interpolation", defaultMode_);
            else if (key == "masks") ReadMasks(value);
            else if (key == "clips") clips = &value;
            else Fail(value, key, "unknown key (expected interpolation, masks, clips)");
        }
        if (!clips) return Fail(root, "clips", "missing: a clip file needs a \"clips\" list");
        if (clips->type != json::Node::Type::Array || clips->items.empty())
            return Fail(*clips, "clips", "expected a non-empty list of clips");
        // Names first, so blends may name clips written after them.
        for (size_t i = 0; i < clips->items.size(); ++i) {
            const json::Node& c = clips->items[i];
            PoseClip clip;
            const json::Node* name = c.type == json::Node::Type::Object ? c.Find("name") : nullptr;
            if (!name || name->type != json::Node::Type::String || name->text.empty()) {
                Fail(c, Path(i, "name"), "every clip needs a \"name\" (text)");
            } else {
                clip.name = InternName(name->text);
                for (const PoseClip& other : out_.clips_)
                    if (other.name == clip.name) Fail(*name, Path(i, "name"), "clip '" + name->text + "' is defined twice");
            }
            // Pushed even when the name is missing, so that out_.clips_[i] keeps matching
            // clips->items[i]. The two passes below pair them by index.
            out_.clips_.push_back(std::move(clip));
        }
        // The list no longer grows from here on, so the PoseClip references handed to both passes
        // stay valid.
        for (size_t i = 0; i < clips->items.size(); ++i) ReadClip(clips->items[i], i, out_.clips_[i]);
        // Needs every ReadClip done, because a blend copies the length of its first entry, which
        // may be written further down the file.
        for (size_t i = 0; i < clips->items.size(); ++i) CheckBlend(clips->items[i], i, out_.clips_[i]);
        // Looks at the bones that were kept, so an empty list and a list whose entries were all
        // rejected are both caught.
        for (const PoseMask& m : out_.masks_)
            if (m.bones.empty()) Fail(root, "masks." + NameText(m.layer), "a mask needs at least one bone");
    }

private:
    // Returns void so that the void readers can report and leave in one statement, "return
    // Fail(...)".
    void Fail(const json::Node& at, const std::string& field, const std::string& detail,
              ProblemKind kind = ProblemKind::BadStructure) {
        reader_.Problem(kind, at, field, detail);
    }
    static std::string Path(size_t clip, const std::string& rest) {
        return "clips[" + std::to_string(clip) + "]" + (rest.empty() ? "" : "." + rest);
    }

    void ReadInterpolation(const json::Node& v, const std::string& field, PoseInterpolation& out) {
        if (v.type == json::Node::Type::String && v.text == "linear") out = PoseInterpolation::Linear;
        else if (v.type == json::Node::Type::String && v.text == "smooth") out = PoseInterpolation::Smooth;
        else Fail(v, field, "expected \"linear\" or \"smooth\"", ProblemKind::WrongValueType);
    }

    // Writes to out on success alone, so a rejected value leaves the field's default in place.
    // With minOpen the bound itself is refused: a length of 0 fails, while a stride of 0 passes.
    bool ReadNumber(const json::Node& v, const std::string& field, float& out, float min, bool minOpen) {
        if (!v.IsNumber() || !std::isfinite(v.number)) {
            Fail(v, field, std::string("expected a number, got ") + json::TypeName(v), ProblemKind::WrongValueType);
            return false;
        }
        // Narrowed before the range check, so the value tested is the one stored. A length of
        // 1e-50 becomes 0 as a float and is refused.
        const float f = static_cast<float>(v.number);
        if (minOpen ? !(f > min) : !(f >= min)) {
            Fail(v, field, std::string("must be ") + (minOpen ? "above " : "at least ") + Trim(min), ProblemKind::WrongValueType);
            return false;
        }
        out = f;
        return true;
    }
    // A stream drops trailing zeros, so messages show 0.5 where std::to_string would give
    // 0.500000.
    static std::string Trim(float f) {
        std::ostringstream s;
        s << f;
        return s.str();
    }

    void ReadMasks(const json::Node& v) {
        if (v.type != json::Node::Type::Object) return Fail(v, "masks", "expected an object: layer name -> list of bones");
        for (const auto& [layer, bones] : v.members) {
            if (!layer.empty() && layer[0] == '_') continue;
            PoseMask m;
            m.layer = InternName(layer);
            if (bones.type != json::Node::Type::Array) {
                Fail(bones, "masks." + layer, "expected a list of bone paths");
                continue;
            }
            for (const json::Node& b : bones.items) {
                if (b.type != json::Node::Type::String || b.text.empty()) Fail(b, "masks." + layer, "a bone path is text");
                else m.bones.push_back(b.text);
            }
            out_.masks_.push_back(std::move(m));
        }
    }

    // Gives a path its index in the file-wide bone list, adding it on first use. Clips that name
    // the same path therefore share one index, which is what lets PoseRig add their tracks
    // together per bone.
    uint32_t Bone(const std::string& path) {
        for (size_t i = 0; i < out_.bones_.size(); ++i)
            if (out_.bones_[i] == path) return static_cast<uint32_t>(i);
        out_.bones_.push_back(path);
        return static_cast<uint32_t>(out_.bones_.size() - 1);
    }

    // Fills the placeholder that Run made for this item. Blend clips get only their plain fields
    // here; their entries wait for CheckBlend.
    void ReadClip(const json::Node& c, size_t index, PoseClip& clip) {
        if (c.type != json::Node::Type::Object) return Fail(c, Path(index, ""), "a clip is an object");
        // Set before the members are read, so the clip's own "interpolation" can override it.
        clip.interpolation = defaultMode_;
        const json::Node* bones = nullptr;
        const json::Node* blend = nullptr;
        bool hasLength = false;
        // "bones" is held back until the loop ends because key times are checked against
        // clip.length, and "length" may be written after "bones".
        for (const auto& [key, value] : c.members) {
            if (!key.empty() && key[0] == '_') continue;
            const std::string field = Path(index, key);
            if (key == "name") continue;
            if (key == "length") hasLength = ReadNumber(value, field, clip.length, 0, true);
            else if (key == "stride") ReadNumber(value, field, clip.stride, 0, false);
            else if (key == "fade") ReadNumber(value, field, clip.fade, 0, false);
            else if (key == "interpolation") ReadInterpolation(value, field, clip.interpolation);
            else if (key == "bones") bones = &value;
            else if (key == "blend") blend = &value;
            else Fail(value, field, "unknown key (expected name, length, stride, fade, interpolation, bones, blend)");
        }
        if (bones && blend) return Fail(c, Path(index, ""), "a clip has either \"bones\" or \"blend\", not both");
        if (blend) return; // checked once every name is known
        if (!bones) return Fail(c, Path(index, "bones"), "missing: a clip needs \"bones\" (or \"blend\")");
        // Carries on with the default length of 1, so faults in the bones are reported in the same
        // load.
        if (!hasLength) Fail(c, Path(index, "length"), "missing: a keyframed clip needs a \"length\" in seconds");
        if (bones->type != json::Node::Type::Object) return Fail(*bones, Path(index, "bones"), "expected an object: bone path -> channels");
        for (const auto& [path, channels] : bones->members) {
            if (!path.empty() && path[0] == '_') continue;
            const std::string field = Path(index, "bones." + path);
            // A slash at either end would leave an empty step in the path, so such paths are
            // refused along with the empty one.
            if (path.empty() || path.front() == '/' || path.back() == '/') {
                Fail(channels, field, "a bone path names children from the animated object: \"Hips/Spine\"");
                continue;
            }
            if (channels.type != json::Node::Type::Object) {
                Fail(channels, field, "expected an object with position, rotation and/or scale keys");
                continue;
            }
            PoseTrack track;
            // The bone is registered before its channels are read, so "Hips": {} still puts Hips
            // into BonePaths() although its track is dropped below.
            track.bone = Bone(path);
            for (const auto& [channel, keys] : channels.members) {
                if (!channel.empty() && channel[0] == '_') continue;
                if (channel == "position") ReadVecKeys(keys, field + ".position", clip.length, track.position);
                else if (channel == "scale") ReadVecKeys(keys, field + ".scale", clip.length, track.scale);
                else if (channel == "rotation") ReadRotKeys(keys, field + ".rotation", clip.length, track.rotation);
                else Fail(keys, field + "." + channel, "unknown channel (expected position, rotation, scale)");
            }
            // Reached when the channels were left out and also when their keys were faulty, as the
            // readers empty a channel they reject.
            if (track.position.Empty() && track.rotation.Empty() && track.scale.Empty()) continue;
            clip.tracks.push_back(std::move(track));
        }
    }

    // Reads [[t, x, y, z], ...]; false (with a problem) on the first bad key.
    bool ReadKeys(const json::Node& keys, const std::string& field, float length, std::vector<float>& times,
                  std::vector<Vec3>& values) {
        if (keys.type != json::Node::Type::Array || keys.items.empty()) {
            Fail(keys, field, "expected a non-empty list of keys [time, x, y, z]");
            return false;
        }
        for (size_t k = 0; k < keys.items.size(); ++k) {
            const json::Node& key = keys.items[k];
            const std::string kf = field + "[" + std::to_string(k) + "]";
            bool ok = key.type == json::Node::Type::Array && key.items.size() == 4;
            // Testing ok first keeps the loop from indexing the items of something that is not a
            // list of four.
            for (size_t j = 0; ok && j < 4; ++j) ok = key.items[j].IsNumber() && std::isfinite(key.items[j].number);
            if (!ok) {
                Fail(key, kf, "a key is [time, x, y, z] (four numbers)", ProblemKind::WrongValueType);
                return false;
            }
            const float t = static_cast<float>(key.items[0].number);
            // The small allowance absorbs rounding in a key meant to sit on the end: with a length
            // of 1, a time of 1.00005 passes and 1.001 does not.
            if (t < 0 || t > length + 1e-4f) {
                Fail(key, kf, "time " + Trim(t) + " is outside the clip (0 to " + Trim(length) + " s)");
                return false;
            }
            // Equal times are refused too, since Segment divides by the gap between neighbouring
            // keys.
            if (!times.empty() && t <= times.back()) {
                Fail(key, kf, "keys must be in rising time order (" + Trim(t) + " after " + Trim(times.back()) + ")");
                return false;
            }
            times.push_back(t);
            values.push_back({static_cast<float>(key.items[1].number), static_cast<float>(key.items[2].number),
                              static_cast<float>(key.items[3].number)});
        }
        return true;
    }

    void ReadVecKeys(const json::Node& keys, const std::string& field, float length, PoseVecKeys& out) {
        // Drops the keys read before the bad one, so that a half-read channel counts as empty.
        if (!ReadKeys(keys, field, length, out.times, out.values)) out = {};
    }

    // Turns Euler keys into unit quaternions. The times go straight into out while the angles wait
    // in euler, so a failure must clear out or it would hold times without values.
    void ReadRotKeys(const json::Node& keys, const std::string& field, float length, PoseRotKeys& out) {
        std::vector<Vec3> euler;
        if (!ReadKeys(keys, field, length, out.times, euler)) {
            out = {};
            return;
        }
        out.values.reserve(euler.size());
        for (Vec3 e : euler) {
            Quat q = Normalize(Quat::Euler(e));
            if (!out.values.empty()) {
                const Quat& p = out.values.back();
                // q and -q are the same rotation, but blending towards the wrong one goes the long
                // way round. Each key is compared with the already flipped one before it, which
                // keeps the whole chain aligned. A key at 0 degrees followed by one at 350 about
                // the same axis has a negative dot product, so it is flipped and the bone turns 10
                // degrees back.
                if (p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
            }
            out.values.push_back(q);
        }
    }

    void CheckBlend(const json::Node& c, size_t index, PoseClip& clip) {
        const json::Node* blend = c.type == json::Node::Type::Object ? c.Find("blend") : nullptr;
        // A clip with both keys was already reported by ReadClip, so it is passed over here.
        if (!blend || c.Find("bones")) return;
        const std::string field = Path(index, "blend");
        if (blend->type != json::Node::Type::Array || blend->items.empty())
            return Fail(*blend, field, "expected a non-empty list of {\"clip\": name, \"speed\": m/s}");
        // Speeds are at least 0, so starting below that lets a first entry at speed 0 through the
        // rising-order test.
        float lastSpeed = -1;
        for (size_t e = 0; e < blend->items.size(); ++e) {
            const json::Node& entry = blend->items[e];
            const std::string ef = field + "[" + std::to_string(e) + "]";
            const json::Node* name = entry.type == json::Node::Type::Object ? entry.Find("clip") : nullptr;
            const json::Node* speed = entry.type == json::Node::Type::Object ? entry.Find("speed") : nullptr;
            if (!name || name->type != json::Node::Type::String || !speed) {
                Fail(entry, ef, "a blend entry is {\"clip\": name, \"speed\": m/s}");
                continue;
            }
            PoseBlendEntry be;
            if (!ReadNumber(*speed, ef + ".speed", be.speed, 0, false)) continue;
            // Equal speeds fail as well: after an entry at 1.5, another at 1.5 is refused, so no
            // two kept entries have a zero gap between them.
            if (be.speed <= lastSpeed) {
                Fail(*speed, ef + ".speed", "entries must be in rising speed order");
                continue;
            }
            // Updated before the clip name is checked, so an entry with an unknown name still
            // counts for the order of those after it.
            lastSpeed = be.speed;
            const NameId id = FindName(name->text);
            // Placeholders for clips without a valid name carry kNoName, so an unknown id must not
            // be compared with them or it would match one.
            for (size_t i = 0; i < out_.clips_.size(); ++i)
                if (id != kNoName && out_.clips_[i].name == id) be.clip = static_cast<int32_t>(i);
            if (be.clip < 0) {
                Fail(*name, ef + ".clip", "no clip '" + name->text + "' in this file", ProblemKind::DanglingReference);
                continue;
            }
            // Uses the flags from MarkBlends because the blend lists are still being filled: a
            // blend further down the file would have an empty list and pass for a keyframed clip.
            if (IsBlend(be.clip)) {
                Fail(*name, ef + ".clip", "'" + name->text + "' is a blend; a blend mixes keyframed clips");
                continue;
            }
            clip.blend.push_back(be);
        }
        // A blend is as long as its first entry (its "normalised time" in a state).
        if (!clip.blend.empty()) clip.length = out_.clips_[clip.blend.front().clip].length;
    }
    // A negative index turns into a huge size_t, so the one bounds test covers both ends.
    bool IsBlend(int32_t i) const { return static_cast<size_t>(i) < blendFlags_.size() && blendFlags_[i]; }

public:
    // Records, by position in the "clips" list, which items have a "blend" key. A malformed root
    // or list is left for Run to report.
    void MarkBlends(const json::Node& root) {
        const json::Node* clips = root.type == json::Node::Type::Object ? root.Find("clips") : nullptr;
        if (!clips || clips->type != json::Node::Type::Array) return;
        for (const json::Node& c : clips->items)
            blendFlags_.push_back(c.type == json::Node::Type::Object && c.Find("blend") != nullptr);
    }

private:
    PoseClips& out_;
    ContentReader reader_;
    PoseInterpolation defaultMode_ = PoseInterpolation::Smooth;
    std::vector<bool> blendFlags_;
};

// Returns a set that is complete or none at all. It is built through a mutable pointer and handed
// out as const, so it can be shared without holders changing it.
std::shared_ptr<const PoseClips> PoseClips::Parse(std::string_view text, const std::string& file, ProblemList& problems) {
    json::Node root;
    if (!json::Parse(text, file, root, problems)) return nullptr;
    auto clips = std::make_shared<PoseClips>();
    clips->source_ = file;
    // The caller's list may already hold problems from elsewhere, so growth is tested and not
    // emptiness: a list that comes in with two entries and leaves with two is a success.
    const size_t before = problems.size();
    PoseClipsParser parser(*clips, file, problems);
    parser.MarkBlends(root);
    parser.Run(root);
    if (problems.size() != before) return nullptr;
    return clips;
}

// The file is opened by path, while display is the name that appears in problems and in Source().
std::shared_ptr<const PoseClips> PoseClips::LoadFile(const std::string& path, const std::string& display,
                                                     ProblemList& problems) {
    std::string text;
    if (!ReadContentFile(path, text)) {
        ContentReader(display, problems).Problem(ProblemKind::MissingFile, 0, "", "cannot be opened");
        return nullptr;
    }
    return Parse(text, display, problems);
}

int32_t PoseClips::Find(NameId name) const {
    // Keeps "no name" from being treated as a name to search for.
    if (name == kNoName) return -1;
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

int32_t PoseClips::Find(std::string_view name) const { return Find(FindName(name)); }

// ---------------------------------------------------------------------------
// Sampling

namespace {

// The segment holding `time` and the place in it (0..1); i == n - 1 past the last key.
inline size_t Segment(const std::vector<float>& times, float time, float& u) {
    const size_t n = times.size();
    // Needs at least one key, which both SampleKeys overloads check first. Returning u = 0 at
    // either end tells them to use key i alone, as key i + 1 does not exist past the last one.
    if (time <= times.front()) {
        u = 0;
        return 0;
    }
    if (time >= times.back()) {
        u = 0;
        return n - 1;
    }
    // Few keys per track: a linear walk beats a binary search.
    size_t i = 0;
    while (i + 1 < n && times[i + 1] <= time) ++i;
    // Here time lies strictly inside the track, so i + 1 is a valid key. With times 0, 0.25 and
    // 0.5, a time of 0.3 gives i = 1 and u = 0.05 / 0.25 = 0.2.
    u = (time - times[i]) / (times[i + 1] - times[i]);
    return i;
}

// Catmull-Rom through p1..p2 with neighbours p0, p3 (uniform in key index).
template <class V>
inline V CatmullRom(const V& p0, const V& p1, const V& p2, const V& p3, float u) {
    // The four weights add up to 1 for any u. At u = 0 they are 0, 1, 0, 0, which is exactly p1;
    // at u = 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625. The negative outer weights mean the
    // curve can swing a little beyond the two keys it joins.
    const float u2 = u * u, u3 = u2 * u;
    const float a = -0.5f * u3 + u2 - 0.5f * u;
    const float b = 1.5f * u3 - 2.5f * u2 + 1.0f;
    const float c = -1.5f * u3 + 2.0f * u2 + 0.5f * u;
    const float d = 0.5f * u3 - 0.5f * u2;
    return p0 * a + p1 * b + p2 * c + p3 * d;
}

// Gives CatmullRom the component-wise scaling and addition it needs. Intermediate sums are not
// unit length, so they go through Norm before being used as a rotation.
struct Q4 {
    float x, y, z, w;
    Q4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    Q4 operator+(const Q4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
};

inline Quat Norm(Q4 q) {
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A sum this close to zero has no usable direction, and dividing by its length would blow up.
    if (len < 1e-8f) return Quat::Identity();
    const float inv = 1.0f / len;
    return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

} // namespace

Vec3 SampleKeys(const PoseVecKeys& keys, float time, PoseInterpolation mode, Vec3 fallback) {
    if (keys.times.empty()) return fallback;
    float u;
    const size_t i = Segment(keys.times, time, u);
    const auto& v = keys.values;
    // Covers times at or outside the ends and exact hits on a key. Past this line v[i + 1] exists.
    if (u == 0) return v[i];
    if (mode == PoseInterpolation::Linear) return Lerp(v[i], v[i + 1], u);
    // At the ends of a track the missing neighbour is replaced by the end key itself. With three
    // keys and i = 1, p3 is v[2], the same key as p2.
    const Vec3& p0 = v[i > 0 ? i - 1 : i];
    const Vec3& p3 = v[i + 2 < v.size() ? i + 2 : i + 1];
    return CatmullRom(p0, v[i], v[i + 1], p3, u);
}

Quat SampleKeys(const PoseRotKeys& keys, float time, PoseInterpolation mode) {
    if (keys.times.empty()) return Quat::Identity();
    float u;
    const size_t i = Segment(keys.times, time, u);
    const auto& v = keys.values;
    if (u == 0) return v[i];
    auto q4 = [](const Quat& q) { return Q4{q.x, q.y, q.z, q.w}; };
    if (mode == PoseInterpolation::Linear) return Slerp(v[i], v[i + 1], u); // an even turn rate
    const Quat& p0 = v[i > 0 ? i - 1 : i];
    const Quat& p3 = v[i + 2 < v.size() ? i + 2 : i + 1];
    // Mixing components is sound only because ReadRotKeys put neighbouring keys on the same sign;
    // the result is then scaled back to unit length.
    return Norm(CatmullRom(q4(p0), q4(v[i]), q4(v[i + 1]), q4(p3), u));
}

// ---------------------------------------------------------------------------
// Assets

using ClipsPointer = std::shared_ptr<const PoseClips>;

void RegisterPoseClipsLoader(AssetRegistry& registry) {
    registry.RegisterLoader<ClipsPointer>(AssetKind::PoseClips, [](const std::string& path) -> LoadResult<ClipsPointer> {
        ProblemList problems;
        ClipsPointer clips = PoseClips::LoadFile(path, path, problems);
        if (clips) return clips;
        std::string why;
        // A failed load carries one reason string, so the problems are joined with "; " between
        // them.
        for (const ContentProblem& p : problems) why += (why.empty() ? "" : "; ") + FormatProblem(p);
        return LoadResult<ClipsPointer>::Fail(why);
    });
}

// Asks the world's registry first and falls back to the shared library, so clips made in code are
// found through the same kind of id. An unset id gives null at once.
ClipsPointer FindPoseClips(const World& world, PoseClipsAsset id) {
    if (!id) return nullptr;
    if (AssetRegistry* registry = world.Service<AssetRegistry>()) {
        registry->Load(AssetKind::PoseClips, id.id);
        if (const ClipsPointer* clips = registry->Get<ClipsPointer>(id)) return *clips;
    }
    return PoseClipsLibrary::Shared().Find(id);
}

PoseClipsLibrary& PoseClipsLibrary::Shared() {
    static PoseClipsLibrary library;
    return library;
}

// Ids count up from the top half of the range and are not handed out again after Remove, so an old
// id does not start to mean other clips.
PoseClipsAsset PoseClipsLibrary::Add(std::shared_ptr<const PoseClips> clips) {
    const uint32_t id = nextOwnId_++;
    entries_.emplace_back(id, std::move(clips));
    return PoseClipsAsset{id};
}

// Returns a shared pointer, so whoever holds the result keeps the clips alive after Remove. An
// unknown id gives null.
std::shared_ptr<const PoseClips> PoseClipsLibrary::Find(PoseClipsAsset id) const {
    for (const auto& [key, clips] : entries_)
        if (key == id.id) return clips;
    return nullptr;
}

void PoseClipsLibrary::Remove(PoseClipsAsset id) {
    std::erase_if(entries_, [&](const auto& e) { return e.first == id.id; });
}

} // namespace platform
