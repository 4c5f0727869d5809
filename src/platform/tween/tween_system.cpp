/*
 * Runs tweens as slots in a pool: a request fills a slot and Launch puts it on the active list.
 * Step then walks that list once a frame, and StepOne takes a slot through its delay, its
 * progress, the write to the object and the callbacks. Ending a tween only marks its slot; Compact
 * later recycles the marked slots and changes their generation so that old handles go stale.
 * Callbacks may request or stop tweens in the middle of a pass, so slots are addressed by index
 * and the list is not compacted until the pass is over.
 */
#include "platform/tween/tween_system.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/invariant.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/core/color_target.h"
#include "platform/tween/tween_path.h"

namespace platform {

namespace {

// The kind decides which property Read and Write touch, how Extent measures distance and, through
// Family, which tweens compete.
enum class Kind : uint8_t { Move, Path, Scale, Rotate, Color, Value };
// A slot goes from Free to Waiting (delay left) or straight to Running, then to Dead through Kill.
// Only Compact turns Dead back into Free.
enum class State : uint8_t { Free, Waiting, Running, Dead };

// Path tweens report as moves because callers request them through MoveTo.
const char* KindName(Kind k, bool from) {
    switch (k) {
    case Kind::Move:
    case Kind::Path: return from ? "MoveFrom" : "MoveTo";
    case Kind::Scale: return from ? "ScaleFrom" : "ScaleTo";
    case Kind::Rotate: return from ? "RotateFrom" : "RotateTo";
    case Kind::Color: return from ? "ColorFrom" : "ColorTo";
    case Kind::Value: return "ValueTo";
    }
    return "tween";
}

/// Tweens of one family write the same property and take axes over from each other.
int Family(Kind k) {
    // Moves and path moves share a number since both write the position. Value tweens get -1: they
    // write no property, so any number of them can run side by side.
    switch (k) {
    case Kind::Move:
    case Kind::Path: return 0;
    case Kind::Scale: return 1;
    case Kind::Rotate: return 2;
    case Kind::Color: return 3;
    case Kind::Value: return -1;
    }
    return -1;
}

/// Shortest signed turn from a to b, degrees in (-180, 180].
float TurnBetween(float a, float b) {
    // fmod keeps the sign of the difference, so d lies between -360 and 360 and one correction is
    // enough. From 350 to 10 the difference is -340, which becomes a turn of +20; a half turn
    // comes out as +180 in either direction.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

bool Finite(float v) { return std::isfinite(v); }

// ---------------------------------------------------------------------------
// Paths: a Catmull-Rom curve through the points (ends extended by mirroring),
// sampled once into a table of cumulative lengths so a fraction of the length
// maps to a point at an even pace.

constexpr int kSamplesPerSegment = 16;

// An entry stays in the `paths` list after its path is removed, with `defined` cleared, so the
// indices held by slots stay valid. `generation` changes on each redefinition or removal, which is
// how a running tween notices that its curve is gone.
struct PathData {
    NameId name = kNoName;
    std::vector<Vec3> points;
    std::vector<float> cumulative; // length at each sample, kSamplesPerSegment per segment
    float length = 0;
    uint32_t generation = 1;
    const void* owner = nullptr;
    bool defined = false;

    // Supplies the neighbours that the end segments lack: with points at 0 and 10 on one axis,
    // control -1 is -10 and control 2 is 20. It reads two points, so a path must have at least
    // that many; DefinePath checks this.
    Vec3 Control(int i) const {
        const int n = static_cast<int>(points.size());
        if (i < 0) return points[0] * 2 - points[1];
        if (i >= n) return points[n - 1] * 2 - points[n - 2];
        return points[i];
    }

    // At t = 0 this gives control point seg and at t = 1 control point seg + 1, so the curve
    // passes through the given points and neighbouring segments meet.
    Vec3 Point(int seg, float t) const {
        const Vec3 p0 = Control(seg - 1), p1 = Control(seg), p2 = Control(seg + 1), p3 = Control(seg + 2);
        const float t2 = t * t, t3 = t2 * t;
        return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
               0.5f;
    }

    // The derivative of Point by t. Its length depends on the spacing of the points, so Write uses
    // it only as a direction.
    Vec3 Tangent(int seg, float t) const {
        const Vec3 p0 = Control(seg - 1), p1 = Control(seg), p2 = Control(seg + 1), p3 = Control(seg + 2);
        return ((p2 - p0) + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * (2 * t) + (p1 * 3 - p0 - p2 * 3 + p3) * (3 * t * t)) *
               0.5f;
    }

    // The table starts with 0 and gets one running total per sample: three points make two
    // segments and 33 entries. Lengths are sums of straight chords between samples, and Locate
    // depends on exactly this layout to turn an entry's index back into a segment.
    void Build() {
        const int segments = static_cast<int>(points.size()) - 1;
        cumulative.assign(1, 0.0f);
        cumulative.reserve(static_cast<size_t>(segments) * kSamplesPerSegment + 1);
        Vec3 prev = points[0];
        float total = 0;
        for (int s = 0; s < segments; ++s)
            for (int k = 1; k <= kSamplesPerSegment; ++k) {
                const Vec3 p = Point(s, static_cast<float>(k) / kSamplesPerSegment);
                total += Distance(prev, p);
                cumulative.push_back(total);
                prev = p;
            }
        length = total;
    }

    /// Segment and curve parameter at fraction u of the length.
    void Locate(float u, int& seg, float& t) const {
        const int segments = static_cast<int>(points.size()) - 1;
        // All points coincide, so there is no length to divide up; the first point stands for the
        // whole path. The negated test also catches a length that is not a number.
        if (!(length > 0)) {
            seg = 0;
            t = 0;
            return;
        }
        const float target = Clamp01(u) * length;
        // upper_bound finds the first entry beyond the target, so the sample interval starts one
        // entry earlier. With lengths 0, 1, 3 and target 2 it finds the 3, i becomes 1, and the
        // fraction within the interval is (2 - 1) / 2 = 0.5.
        auto it = std::upper_bound(cumulative.begin(), cumulative.end(), target);
        size_t i = it == cumulative.begin() ? 0 : static_cast<size_t>(it - cumulative.begin()) - 1;
        // At the full length upper_bound returns the end; stepping back to the last interval keeps
        // i + 1 inside the table.
        i = std::min(i, cumulative.size() - 2);
        const float span = cumulative[i + 1] - cumulative[i];
        const float frac = span > 0 ? Clamp01((target - cumulative[i]) / span) : 0.0f;
        const float global = (static_cast<float>(i) + frac) / kSamplesPerSegment;
        // At the very end `global` equals the number of segments, so the last segment is used with
        // t = 1 rather than one past it.
        seg = std::min(static_cast<int>(global), segments - 1);
        t = global - static_cast<float>(seg);
    }
};

} // namespace

// ---------------------------------------------------------------------------

struct TweenSystem::Impl {
    // One tween. Alloc resets everything but the generation, the request functions and FillCommon
    // fill it in, and Launch activates it.
    struct Slot {
        ObjectRef object;
        ObjectRef updateTarget, completeTarget;
        // `color` is a plain pointer into a component, so StepOne checks this reference before a
        // step may use it.
        ComponentRef<Component> colorOwner;
        ColorTarget* color = nullptr;
        Value completeParams;
        // Indexed as x, y, z or r, g, b, a; a value tween uses entry 0 only. `to` first holds the
        // requested values, and the capture step completes both arrays, including axes that are
        // not driven.
        float from[4] = {0, 0, 0, 0};
        float to[4] = {0, 0, 0, 0};
        // `delay` counts down to 0 before the start and `elapsed` counts up after it. A `speed`
        // above 0 makes Start replace `duration`.
        float delay = 0, duration = 0, elapsed = 0, speed = 0;
        // Survives reuse of the slot and starts at 1, because 0 marks a null handle.
        uint32_t generation = 1;
        // The index into `paths` and that entry's generation at the time of the request.
        uint32_t path = 0, pathGeneration = 0;
        NameId onUpdate = kNoName, onComplete = kNoName;
        Kind kind = Kind::Move;
        State state = State::Free;
        Ease ease = kDefaultEase;
        TweenLoop loop = TweenLoop::None;
        Space space = Space::World;
        // Bit i is set while the tween drives axis or channel i. TakeOver clears bits, and a tween
        // with none left is ended.
        uint8_t mask = 0;
        // `captured` means the start values are settled and Start must not read them again.
        // `fresh` makes the first step add no time.
        bool captured = false, fresh = true, integer = false, realTime = false, orient = false;
        bool warnedUpdate = false;
    };

    // May grow whenever a tween is requested, which invalidates pointers and references to slots;
    // keep an index across anything that can run a callback.
    std::vector<Slot> slots;
    std::vector<uint32_t> freeList;
    std::vector<uint32_t> active; // in request order
    std::vector<PathData> paths;
    // Number of Dead slots still listed in `active`. Kill raises it and Compact resets it, and
    // ActiveCount relies on it being exact.
    size_t dead = 0;
    // True during the pass in Step; it keeps Alloc from compacting the list being walked.
    bool stepping = false;

    Impl() {
        // Room to start with, not a limit.
        slots.reserve(256);
        freeList.reserve(256);
        active.reserve(256);
    }

    // ---- pool ----

    uint32_t Alloc() {
        // Recycles ended tweens before growing the pool. During a pass this would shift entries of
        // `active` under the loop in Step and make it skip tweens, so the pool grows instead.
        if (freeList.empty() && dead > 0 && !stepping) Compact();
        uint32_t i;
        if (!freeList.empty()) {
            i = freeList.back();
            freeList.pop_back();
        } else {
            i = static_cast<uint32_t>(slots.size());
            slots.emplace_back();
        }
        Slot& s = slots[i];
        // The generation must outlast the reset, or a handle to the slot's former tween could
        // match the new one.
        const uint32_t gen = s.generation;
        s = Slot{};
        s.generation = gen;
        return i;
    }

    // Only marks the slot. It stays in `active` with its data intact, so loops over the list can
    // call this and StepOne can still read the completion argument afterwards. A second call
    // changes nothing, which keeps `dead` exact.
    void Kill(Slot& s) {
        if (s.state == State::Dead || s.state == State::Free) return;
        s.state = State::Dead;
        ++dead;
    }

    // Moves the surviving entries forward in place, so request order is kept: [4, 7, 9] with 7
    // dead becomes [4, 9], and 7 goes to the free list. Slots themselves do not move, so live
    // handles remain valid.
    void Compact() {
        size_t out = 0;
        for (uint32_t i : active) {
            Slot& s = slots[i];
            if (s.state != State::Dead) {
                active[out++] = i;
                continue;
            }
            s.state = State::Free;
            // Drops the references and the argument now rather than when the slot is next used.
            s.object = {};
            s.updateTarget = {};
            s.completeTarget = {};
            s.colorOwner = {};
            s.completeParams = {};
            // Makes handles to the ended tween stale. On wrap-around 0 is skipped, since it is the
            // null generation.
            if (++s.generation == 0) s.generation = 1;
            freeList.push_back(i);
        }
        active.resize(out);
        dead = 0;
    }

    TweenHandle Handle(uint32_t i) const { return {i, slots[i].generation}; }

    // Null for a null, out-of-range or stale handle, and also for a tween that was killed but not
    // yet compacted, whose generation still matches.
    const Slot* Live(TweenHandle h) const {
        if (h.IsNull() || h.index >= slots.size()) return nullptr;
        const Slot& s = slots[h.index];
        if (s.generation != h.generation) return nullptr;
        return s.state == State::Waiting || s.state == State::Running ? &s : nullptr;
    }

    // ---- reading and writing the tweened property ----

    static void Read(const Slot& s, const GameObject& o, float out[4]) {
        // Reads in the same space that Write uses, so captured values and written values agree.
        // Rotations are read as Euler angles in degrees.
        const Transform& t = o.GetTransform();
        Vec3 v;
        switch (s.kind) {
        case Kind::Move:
        case Kind::Path: v = s.space == Space::Self ? t.LocalPosition() : t.Position(); break;
        case Kind::Scale: v = t.LocalScale(); break;
        case Kind::Rotate: v = s.space == Space::Self ? t.LocalEulerAngles() : t.EulerAngles(); break;
        case Kind::Color: {
            const Color c = s.color->TweenColor();
            out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
            return;
        }
        case Kind::Value: out[0] = s.from[0]; return;
        }
        out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = 0;
    }

    /// Puts the property at eased progress e; returns the value of a value tween.
    float Write(const Slot& s, GameObject& o, float e) const {
        // `e` can leave [0, 1] for curves that overshoot; lerp then goes past the end values. Path
        // tweens do not, since Locate clamps the fraction.
        Transform& t = o.GetTransform();
        // Exact end values at the ends, whatever the rounding of the blend.
        auto lerp = [&s, e](int i) {
            if (e == 1.0f) return s.to[i];
            if (e == 0.0f) return s.from[i];
            return s.from[i] + (s.to[i] - s.from[i]) * e;
        };
        auto blend = [&s](Vec3 cur, Vec3 want) {
            // Axes outside the mask keep the value the object has right now, so one tween can
            // drive x while another drives y, and game code can still move the rest.
            if (s.mask & 1) cur.x = want.x;
            if (s.mask & 2) cur.y = want.y;
            if (s.mask & 4) cur.z = want.z;
            return cur;
        };
        switch (s.kind) {
        case Kind::Move: {
            const Vec3 want{lerp(0), lerp(1), lerp(2)};
            if (s.space == Space::Self) t.SetLocalPosition(blend(t.LocalPosition(), want));
            else t.SetPosition(blend(t.Position(), want));
            return 0;
        }
        case Kind::Path: {
            const PathData& p = paths[s.path];
            int seg;
            float u;
            p.Locate(e, seg, u);
            const Vec3 want = p.Point(seg, u);
            const bool self = s.space == Space::Self;
            if (self) t.SetLocalPosition(blend(t.LocalPosition(), want));
            else t.SetPosition(blend(t.Position(), want));
            if (s.orient) {
                const Vec3 dir = p.Tangent(seg, u);
                // Where the tangent vanishes, for example on repeated points, there is no
                // direction to face and the rotation is left as it was.
                if (LengthSquared(dir) > 1e-12f) {
                    if (self) t.SetLocalRotation(Quat::LookRotation(dir));
                    else t.SetRotation(Quat::LookRotation(dir));
                }
            }
            return 0;
        }
        case Kind::Scale: t.SetLocalScale(blend(t.LocalScale(), {lerp(0), lerp(1), lerp(2)})); return 0;
        case Kind::Rotate: {
            // All three angles come from the start values: reading Euler angles back each
            // step could return an equivalent triple and make the unturned axes jump.
            const Quat q = Quat::Euler({lerp(0), lerp(1), lerp(2)});
            if (s.space == Space::Self) t.SetLocalRotation(q);
            else t.SetRotation(q);
            return 0;
        }
        case Kind::Color: {
            // Starts from the current colour so that channels not driven here, perhaps faded by
            // another tween, are written back unchanged.
            Color c = s.color->TweenColor();
            if (s.mask & 1) c.r = lerp(0);
            if (s.mask & 2) c.g = lerp(1);
            if (s.mask & 4) c.b = lerp(2);
            if (s.mask & 8) c.a = lerp(3);
            s.color->SetTweenColor(c);
            return 0;
        }
        case Kind::Value: return lerp(0);
        }
        return 0;
    }

    // ---- starting ----

    /// Start values of a "To" tween, taken when it starts.
    void Capture(Slot& s, GameObject& o) const {
        // Axes not driven get equal start and end values, so they add nothing to Extent and lerp
        // holds them still. For a turn the end is moved to the nearest equivalent angle: from 350
        // to a requested 10 it becomes 370, and the plain blend turns by 20 instead of back by
        // 340.
        float cur[4];
        Read(s, o, cur);
        for (int i = 0; i < 4; ++i) {
            const bool driven = (s.mask >> i) & 1;
            s.from[i] = cur[i];
            if (!driven) s.to[i] = cur[i];
            else if (s.kind == Kind::Rotate) s.to[i] = cur[i] + TurnBetween(cur[i], s.to[i]);
        }
        s.captured = true;
    }

    /// A "From" tween: `to` holds the given values; swap so it runs back to where the object is.
    void CaptureFrom(Slot& s, GameObject& o) const {
        // With the object at x = 5 and a given x of 0, `from` becomes 0 and `to` becomes 5. For a
        // turn the end may be an equivalent angle: given 350 with the object at 10, it runs from
        // 350 to 370.
        float cur[4];
        Read(s, o, cur);
        for (int i = 0; i < 4; ++i) {
            const bool driven = (s.mask >> i) & 1;
            s.from[i] = driven ? s.to[i] : cur[i];
            s.to[i] = cur[i];
            if (driven && s.kind == Kind::Rotate) s.to[i] = s.from[i] + TurnBetween(s.from[i], cur[i]);
        }
        s.captured = true;
    }

    // The distance that `speed` is divided into, valid only once the start values are captured. A
    // move by (3, 4, 0) has extent 5 and takes 0.5 seconds at speed 10; for turns it is the length
    // of the three angle differences.
    float Extent(const Slot& s) const {
        switch (s.kind) {
        case Kind::Path: return paths[s.path].length;
        case Kind::Value: return std::fabs(s.to[0] - s.from[0]);
        default: {
            float sum = 0;
            for (int i = 0; i < 4; ++i) sum += (s.to[i] - s.from[i]) * (s.to[i] - s.from[i]);
            return std::sqrt(sum);
        }
        }
    }

    // The order matters: Extent needs the captured values, and the capture must see what older
    // tweens last wrote before TakeOver strips them.
    void Start(uint32_t index, GameObject& o) {
        Slot& s = slots[index];
        if (!s.captured) Capture(s, o);
        if (s.speed > 0) s.duration = Extent(s) / s.speed;
        s.state = State::Running;
        TakeOver(index);
    }

    // Takes axes from running tweens only. One that is still waiting keeps its mask and does its
    // own taking over when it starts.
    void TakeOver(uint32_t index) {
        Slot& s = slots[index];
        const int family = Family(s.kind);
        if (family < 0) return;
        const GameObject* target = s.object.Get();
        for (uint32_t j : active) {
            if (j == index) continue;
            Slot& other = slots[j];
            if (other.state != State::Running || Family(other.kind) != family || other.object.Get() != target)
                continue;
            // If the older move drives x, y, z (mask 7) and the new one y (mask 2), the older
            // keeps mask 5, which is x and z. A turn writes a complete rotation each step, so two
            // could not share the object and the older one ends.
            other.mask = family == Family(Kind::Rotate) ? 0 : other.mask & ~s.mask;
            if (other.mask == 0) Kill(other);
        }
    }

    // ---- the frame ----

    /// Progress of one run in [0, 1]; true when the tween is over.
    static bool Progress(Slot& s, float& p) {
        const float d = s.duration;
        // Nothing to run over, so it jumps to the end; this also keeps the divisions below away
        // from a zero duration.
        if (!(d > 0)) {
            p = 1;
            return true;
        }
        switch (s.loop) {
        case TweenLoop::None:
            // `p` is set to 1 rather than computed, as `elapsed` usually overshoots the duration a
            // little.
            if (s.elapsed >= d) {
                p = 1;
                return true;
            }
            p = s.elapsed / d;
            return false;
        case TweenLoop::Loop:
            // Keeps the time beyond the end, so long frames do not make the loop drift: with d = 2
            // and elapsed 4.5 the run continues at 0.5 and p is 0.25.
            if (s.elapsed >= d) s.elapsed = std::fmod(s.elapsed, d);
            p = s.elapsed / d;
            return false;
        case TweenLoop::PingPong:
            // One period is a run there and a run back. With d = 2, elapsed 3 is halfway back, so
            // p = 2 - 1.5 = 0.5.
            if (s.elapsed >= 2 * d) s.elapsed = std::fmod(s.elapsed, 2 * d);
            p = s.elapsed <= d ? s.elapsed / d : 2 - s.elapsed / d;
            return false;
        }
        return true;
    }

    // Delivers one callback. The slot is needed only when nobody answers, and it is still the same
    // tween then, because no compaction happens during a pass.
    void Call(uint32_t index, ObjectRef target, NameId method, const Value& arg, bool perStep) {
        GameObject* o = target.Get();
        if (!o) return; // the callback object is gone: nobody to tell
        if (SendMessage(*o, NameText(method), arg) > 0) return;
        Slot& s = slots[index]; // the call may have grown the pool; look the slot up again
        if (perStep) {
            // A wrong method name would otherwise log a warning on every step, so it is reported
            // once per tween.
            if (s.warnedUpdate) return;
            s.warnedUpdate = true;
        }
        LOG_WARN("tween: no component of '%s' answers '%s' (argument: %s); %s call dropped", o->Path().c_str(),
                 NameText(method).c_str(), ValueTypeName(arg), perStep ? "per-step" : "completion");
    }

    // Advances one tween by a frame. `s` points into the pool and is good only until Call, since a
    // callback can request tweens and grow it.
    void StepOne(uint32_t index, float dt, float realDt) {
        Slot* s = &slots[index];
        // An earlier tween in the same pass, or its callback, may have ended this one; its entry
        // is still in the list.
        if (s->state != State::Waiting && s->state != State::Running) return;
        GameObject* o = s->object.Get();
        if (!o || (s->kind == Kind::Color && !s->colorOwner)) {
            Kill(*s); // the object or its colour component is gone: end quietly
            return;
        }
        // Must come before Write, which would otherwise follow a curve other than the one
        // requested.
        if (s->kind == Kind::Path && paths[s->path].generation != s->pathGeneration) {
            LOG_WARN("tween: the path under '%s' was redefined or removed; its MoveTo ended", o->Path().c_str());
            Kill(*s);
            return;
        }
        float d = s->realTime ? realDt : dt;
        if (s->fresh) { // the request's own frame does not count
            s->fresh = false;
            d = 0;
        }
        if (s->state == State::Waiting) {
            // Time left over from the delay counts towards the run: with 0.1 seconds of delay left
            // and a step of 0.25, the tween starts and has already run for 0.15.
            s->delay -= d;
            if (s->delay > 0) return;
            d = -s->delay;
            s->delay = 0;
            Start(index, *o);
        }
        s->elapsed += d;
        float p;
        const bool done = Progress(*s, p);
        // A finished tween is written with exactly 1, so lerp returns the end values themselves
        // and no rounding remains.
        const float value = Write(*s, *o, done ? 1.0f : Evaluate(s->ease, p));

        if (s->onUpdate != kNoName) {
            Value arg;
            // Rounds to the nearest integer, halves away from zero: 2.5 is passed as 3. Other
            // kinds pass an empty argument.
            if (s->kind == Kind::Value)
                arg = s->integer ? Value(static_cast<int32_t>(std::lround(value))) : Value(value);
            Call(index, s->updateTarget ? s->updateTarget : s->object, s->onUpdate, arg, true);
            s = &slots[index];
            if (s->state != State::Running) return; // its own callback stopped it
        }
        if (!done) return;
        // The tween is ended before its completion call, so inside the callback it no longer
        // counts and a new request on the same axes does not compete with it.
        const NameId method = s->onComplete;
        const ObjectRef target = s->completeTarget ? s->completeTarget : s->object;
        Kill(*s);
        if (method != kNoName) {
            // A copy, because the callback may grow the pool while the argument is still in use.
            const Value arg = s->completeParams;
            Call(index, target, method, arg, false);
        }
    }
};

// ---------------------------------------------------------------------------

namespace {

// Fills the fields all requests share and leaves kind, mask and values to the caller. A negative
// or non-finite time or delay becomes 0 with a warning, while an unusable speed just means that
// `time` applies.
template <class Args>
void FillCommon(TweenSystem::Impl::Slot& s, const Args& a, GameObject& o, const char* what) {
    auto positive = [&o, what](float v, const char* field) {
        if (Finite(v) && v >= 0) return v;
        LOG_WARN("tween: %s on '%s': field '%s' is %g; 0 used", what, o.Path().c_str(), field, v);
        return 0.0f;
    };
    s.duration = positive(a.time, "time");
    s.speed = Finite(a.speed) && a.speed > 0 ? a.speed : 0.0f;
    s.delay = positive(a.delay, "delay");
    s.ease = a.easing < Ease::Count ? a.easing : kDefaultEase;
    s.loop = a.loop;
    s.realTime = a.realTime;
    // The slot keeps ids, not the string views, so the caller's text need not outlive the request.
    s.onUpdate = a.onUpdate.empty() ? kNoName : InternName(a.onUpdate);
    s.onComplete = a.onComplete.empty() ? kNoName : InternName(a.onComplete);
    s.updateTarget = a.onUpdateTarget;
    s.completeTarget = a.onCompleteTarget;
    s.completeParams = a.onCompleteParams;
}

/// Collects the driven axes: the whole vector first, single axes over it.
uint8_t Axes(const std::optional<Vec3>& all, const std::optional<float>& x, const std::optional<float>& y,
             const std::optional<float>& z, float out[4]) {
    // A position of (1, 2, 3) together with y = 9 gives (1, 9, 3) and mask 7; y = 9 alone gives
    // mask 2. A result of 0 tells the caller there is nothing to tween.
    uint8_t mask = 0;
    if (all) {
        out[0] = all->x, out[1] = all->y, out[2] = all->z;
        mask = 7;
    }
    const std::optional<float>* axes[3] = {&x, &y, &z};
    for (int i = 0; i < 3; ++i)
        if (*axes[i]) {
            out[i] = **axes[i];
            mask |= static_cast<uint8_t>(1 << i);
        }
    // A value that is not finite loses its axis. It remains in `out`, but the capture step
    // overwrites entries outside the mask before they are used.
    for (int i = 0; i < 3; ++i)
        if (((mask >> i) & 1) && !Finite(out[i])) mask &= static_cast<uint8_t>(~(1 << i));
    return mask;
}

} // namespace

TweenSystem::TweenSystem() : impl_(std::make_unique<Impl>()) {}

// A world the system is still installed in must be alive at this point, because Uninstall calls
// into it.
TweenSystem::~TweenSystem() {
    if (world_) Uninstall(*world_);
}

TweenSystem* TweenSystem::Of(const World& world) { return world.GetSystem<TweenSystem>(); }

// Joins the system to one world. After this, components find it through Of.
void TweenSystem::Install(World& world) {
    if (world_) {
        VELMORA_INVARIANT(false, "tween: the tween system is already installed in a world; second install ignored");
        return;
    }
    world_ = &world;
    world.AddSystem(*this);
    // Paths placed in a scene that was built before the system came.
    world.ForEachLiveComponent([this](Component& c) {
        // Passes the component as owner, as TweenPath::OnEnable does, so that its OnDisable can
        // remove the path later.
        if (auto* p = dynamic_cast<TweenPath*>(&c)) DefinePath(p->pathName, p->nodes, p);
    });
}

void TweenSystem::Uninstall(World& world) {
    if (world_ != &world) return;
    world.RemoveSystem(*this);
    world_ = nullptr;
}

// Hands over both scaled and unscaled time; each tween picks one by its `realTime` flag.
void TweenSystem::Advance(World& world) {
    Step(world.GetClock().DeltaTime(), world.GetClock().UnscaledDeltaTime());
}

void TweenSystem::Step(float seconds, float realSeconds) {
    Impl& m = *impl_;
    // Recycles tweens stopped since the last pass before the walk; those that end during it are
    // recycled after it. In between, list positions stay fixed.
    if (m.dead > 0) m.Compact();
    m.stepping = true;
    // Tweens requested by callbacks during the pass wait for the next one.
    for (size_t k = 0, n = m.active.size(); k < n; ++k) m.StepOne(m.active[k], seconds, realSeconds);
    m.stepping = false;
    if (m.dead > 0) m.Compact();
}

// ---- requests ----

namespace {

// Carries what a refused request needs for its warning, so that the messages share one form.
struct Request {
    TweenSystem::Impl& m;
    GameObject& o;
    const char* what;

    void Warn(const char* problem) const {
        LOG_WARN("tween: %s on '%s': %s; nothing tweened", what, o.Path().c_str(), problem);
    }
};

} // namespace

// The last step of every request. A slot is neither free nor active between Alloc and here, so
// callers do all their checks before Alloc; returning early in between would lose the slot.
static TweenHandle Launch(TweenSystem::Impl& m, uint32_t i, GameObject& o, bool from) {
    TweenSystem::Impl::Slot& s = m.slots[i];
    s.object = ObjectRef(&o);
    if (from) {
        // The return values are read before the jump overwrites them. The jump happens now even if
        // there is a delay.
        m.CaptureFrom(s, o);
        m.Write(s, o, 0); // jump to the given values at once
    }
    m.active.push_back(i);
    if (s.delay > 0) {
        s.state = State::Waiting;
    } else {
        // Without a delay the start values are read and older tweens give up their axes at the
        // request, not at the next step.
        m.Start(i, o);
    }
    return m.Handle(i);
}

static TweenHandle TransformTween(TweenSystem::Impl& m, GameObject& o, Kind kind, uint8_t mask, const float target[4],
                                  Space space, bool from, auto const& args) {
    // Allocate first and take the reference afterwards, since Alloc may move the slots.
    const uint32_t i = m.Alloc();
    TweenSystem::Impl::Slot& s = m.slots[i];
    s.kind = kind;
    s.mask = mask;
    s.space = space;
    for (int k = 0; k < 4; ++k) s.to[k] = target[k];
    FillCommon(s, args, o, KindName(kind, from));
    return Launch(m, i, o, from);
}

TweenHandle TweenSystem::MoveTo(GameObject& o, const MoveArgs& a) {
    Impl& m = *impl_;
    // A path name takes precedence: position and axes are then ignored, and an unknown name
    // refuses the request instead of falling back to them.
    if (!a.path.empty()) {
        const NameId name = FindName(a.path);
        auto it = std::find_if(m.paths.begin(), m.paths.end(),
                               [name](const PathData& p) { return p.defined && p.name == name && name != kNoName; });
        if (it == m.paths.end()) {
            LOG_WARN("tween: MoveTo on '%s': no path named '%.*s'; nothing tweened", o.Path().c_str(),
                     static_cast<int>(a.path.size()), a.path.data());
            return {};
        }
        const uint32_t i = m.Alloc();
        Impl::Slot& s = m.slots[i];
        s.kind = Kind::Path;
        // A path drives all three axes, but a later move on y alone still takes just that one; the
        // path tween carries on with x and z.
        s.mask = 7;
        s.space = a.space;
        s.orient = a.orientToPath;
        s.path = static_cast<uint32_t>(it - m.paths.begin());
        s.pathGeneration = it->generation;
        // There is no start value to read: the curve alone gives the position, so the object jumps
        // to the path's first point when the tween starts.
        s.captured = true;
        FillCommon(s, a, o, "MoveTo");
        return Launch(m, i, o, false);
    }
    float target[4] = {0, 0, 0, 0};
    const uint8_t mask = Axes(a.position, a.x, a.y, a.z, target);
    if (!mask) {
        Request{m, o, "MoveTo"}.Warn("no position, axis or path given");
        return {};
    }
    return TransformTween(m, o, Kind::Move, mask, target, a.space, false, a);
}

TweenHandle TweenSystem::MoveFrom(GameObject& o, const MoveArgs& a) {
    float target[4] = {0, 0, 0, 0};
    const uint8_t mask = Axes(a.position, a.x, a.y, a.z, target);
    if (!a.path.empty() || !mask) {
        Request{*impl_, o, "MoveFrom"}.Warn(a.path.empty() ? "no position or axis given"
                                                           : "paths are followed with MoveTo only");
        return {};
    }
    return TransformTween(*impl_, o, Kind::Move, mask, target, a.space, true, a);
}

static TweenHandle Scale(TweenSystem::Impl& m, GameObject& o, const ScaleArgs& a, bool from) {
    float target[4] = {0, 0, 0, 0};
    const uint8_t mask = Axes(a.scale, a.x, a.y, a.z, target);
    if (!mask) {
        Request{m, o, from ? "ScaleFrom" : "ScaleTo"}.Warn("no scale or axis given");
        return {};
    }
    // Scale is always local; neither Read nor Write looks at the space for this kind.
    return TransformTween(m, o, Kind::Scale, mask, target, Space::Self, from, a);
}

TweenHandle TweenSystem::ScaleTo(GameObject& o, const ScaleArgs& a) { return Scale(*impl_, o, a, false); }
TweenHandle TweenSystem::ScaleFrom(GameObject& o, const ScaleArgs& a) { return Scale(*impl_, o, a, true); }

static TweenHandle Rotate(TweenSystem::Impl& m, GameObject& o, const RotateArgs& a, bool from) {
    float target[4] = {0, 0, 0, 0};
    const uint8_t mask = Axes(a.rotation, a.x, a.y, a.z, target);
    if (!mask) {
        Request{m, o, from ? "RotateFrom" : "RotateTo"}.Warn("no rotation or axis given");
        return {};
    }
    return TransformTween(m, o, Kind::Rotate, mask, target, a.space, from, a);
}

TweenHandle TweenSystem::RotateTo(GameObject& o, const RotateArgs& a) { return Rotate(*impl_, o, a, false); }
TweenHandle TweenSystem::RotateFrom(GameObject& o, const RotateArgs& a) { return Rotate(*impl_, o, a, true); }

// Works like Axes, with a fourth channel for alpha: a whole colour sets mask 15, single channels
// override it, and values that are not finite drop their channel.
static TweenHandle Colour(TweenSystem::Impl& m, GameObject& o, const ColorArgs& a, bool from) {
    const Request req{m, o, from ? "ColorFrom" : "ColorTo"};
    float target[4] = {0, 0, 0, 0};
    uint8_t mask = 0;
    if (a.color) {
        target[0] = a.color->r, target[1] = a.color->g, target[2] = a.color->b, target[3] = a.color->a;
        mask = 15;
    }
    const std::optional<float>* channels[4] = {&a.r, &a.g, &a.b, &a.a};
    for (int i = 0; i < 4; ++i)
        if (*channels[i]) {
            target[i] = **channels[i];
            mask |= static_cast<uint8_t>(1 << i);
        }
    for (int i = 0; i < 4; ++i)
        if (((mask >> i) & 1) && !Finite(target[i])) mask &= static_cast<uint8_t>(~(1 << i));
    if (!mask) {
        req.Warn("no colour or channel given");
        return {};
    }
    Component* owner = nullptr;
    ColorTarget* color = nullptr;
    // Takes the first live component that accepts colour tweens, so component order decides if
    // there are several.
    for (Component* c : o.Components())
        if (auto* t = dynamic_cast<ColorTarget*>(c); t && c->Alive()) {
            owner = c;
            color = t;
            break;
        }
    if (!color) {
        req.Warn("the object has no component that takes colour tweens");
        return {};
    }
    const uint32_t i = m.Alloc();
    TweenSystem::Impl::Slot& s = m.slots[i];
    s.kind = Kind::Color;
    s.mask = mask;
    s.color = color;
    s.colorOwner = ComponentRef<Component>(owner);
    for (int k = 0; k < 4; ++k) s.to[k] = target[k];
    FillCommon(s, a, o, req.what);
    return Launch(m, i, o, from);
}

TweenHandle TweenSystem::ColorTo(GameObject& o, const ColorArgs& a) { return Colour(*impl_, o, a, false); }
TweenHandle TweenSystem::ColorFrom(GameObject& o, const ColorArgs& a) { return Colour(*impl_, o, a, true); }

// The object gets nothing written to it; it serves as the default callback object, and the tween
// ends if it is destroyed.
TweenHandle TweenSystem::ValueTo(GameObject& o, const ValueArgs& a) {
    Impl& m = *impl_;
    if (!Finite(a.from) || !Finite(a.to)) {
        Request{m, o, "ValueTo"}.Warn("'from' and 'to' must be numbers");
        return {};
    }
    const uint32_t i = m.Alloc();
    Impl::Slot& s = m.slots[i];
    s.kind = Kind::Value;
    s.mask = 1;
    s.from[0] = a.from;
    s.to[0] = a.to;
    s.integer = a.integer;
    // Both ends are given, so Start must not replace them with values read from the object.
    s.captured = true;
    FillCommon(s, a, o, "ValueTo");
    return Launch(m, i, o, false);
}

// ---- control ----

bool TweenSystem::Stop(TweenHandle tween) {
    // False for a tween that has already ended, so stopping the same handle twice reports success
    // only once.
    const Impl::Slot* s = impl_->Live(tween);
    if (!s) return false;
    impl_->Kill(impl_->slots[tween.index]);
    return true;
}

// Killing only marks slots, so the list can be walked meanwhile, and a callback may call this
// during a pass. Other tweens of the object that come later in that pass are then skipped.
int TweenSystem::Stop(const GameObject& object) {
    Impl& m = *impl_;
    int stopped = 0;
    for (uint32_t i : m.active) {
        Impl::Slot& s = m.slots[i];
        if ((s.state == State::Waiting || s.state == State::Running) && s.object.Get() == &object) {
            m.Kill(s);
            ++stopped;
        }
    }
    return stopped;
}

bool TweenSystem::IsRunning(TweenHandle tween) const { return impl_->Live(tween) != nullptr; }

int TweenSystem::Count(const GameObject& object) const {
    int n = 0;
    for (uint32_t i : impl_->active) {
        const Impl::Slot& s = impl_->slots[i];
        if ((s.state == State::Waiting || s.state == State::Running) && s.object.Get() == &object) ++n;
    }
    return n;
}

// Ended tweens stay in the list until the next compaction, so they are subtracted: five entries
// with two dead give 3.
size_t TweenSystem::ActiveCount() const { return impl_->active.size() - impl_->dead; }

// ---- paths ----

bool TweenSystem::DefinePath(std::string_view name, std::span<const Vec3> points, const void* owner) {
    if (name.empty() || points.size() < 2) {
        LOG_WARN("tween: path '%.*s' needs a name and at least two points (got %zu); not defined",
                 static_cast<int>(name.size()), name.data(), points.size());
        return false;
    }
    // One bad point would spoil each length after it in the table, so the whole path is refused
    // and an existing definition stays untouched.
    for (const Vec3& p : points)
        if (!IsFinite(p)) {
            LOG_WARN("tween: path '%.*s' has a point that is not a number; not defined", static_cast<int>(name.size()),
                     name.data());
            return false;
        }
    const NameId id = InternName(name);
    Impl& m = *impl_;
    // Also matches an entry whose path was removed, so a name keeps one entry and one index for
    // good.
    auto it = std::find_if(m.paths.begin(), m.paths.end(), [id](const PathData& p) { return p.name == id; });
    if (it == m.paths.end()) {
        m.paths.emplace_back();
        it = m.paths.end() - 1;
        it->name = id;
    } else {
        ++it->generation; // tweens on the old curve end
    }
    it->points.assign(points.begin(), points.end());
    it->owner = owner;
    it->defined = true;
    // Comes after the points are replaced, since it measures them; the table must match the points
    // whenever `defined` is set.
    it->Build();
    return true;
}

// Only clears the flag, because erasing the entry would shift the indices that slots hold. Tweens
// on the path end at their next step, when they see the new generation.
bool TweenSystem::RemovePath(std::string_view name, const void* owner) {
    const NameId id = FindName(name);
    for (PathData& p : impl_->paths)
        if (p.defined && p.name == id && id != kNoName) {
            // A null owner removes the path whoever defined it; any other must be the one that
            // defined it last.
            if (owner && p.owner != owner) return false;
            p.defined = false;
            ++p.generation;
            return true;
        }
    return false;
}

bool TweenSystem::HasPath(std::string_view name) const {
    const NameId id = FindName(name);
    for (const PathData& p : impl_->paths)
        if (p.defined && p.name == id && id != kNoName) return true;
    return false;
}

// Returns 0 for an unknown name as well as for a path whose points coincide; HasPath tells them
// apart.
float TweenSystem::PathLength(std::string_view name) const {
    const NameId id = FindName(name);
    for (const PathData& p : impl_->paths)
        if (p.defined && p.name == id && id != kNoName) return p.length;
    return 0;
}

// `u` is a fraction of the length, not of the point count, so equal steps in u cover roughly equal
// distances. An unknown name gives a default vector.
Vec3 TweenSystem::PathPoint(std::string_view name, float u) const {
    const NameId id = FindName(name);
    for (const PathData& p : impl_->paths)
        if (p.defined && p.name == id && id != kNoName) {
            int seg;
            float t;
            p.Locate(u, seg, t);
            return p.Point(seg, t);
        }
    return {};
}

// ---------------------------------------------------------------------------
// Tween::*: find the object's world's system.

namespace {

// Sets `object` even when it returns null. A returned system implies that the object exists, which
// Forward relies on.
TweenSystem* SystemOf(ObjectRef ref, const char* what, GameObject*& object) {
    object = ref.Get();
    if (!object) {
        LOG_WARN("tween: %s on a missing or destroyed object; nothing tweened", what);
        return nullptr;
    }
    TweenSystem* system = TweenSystem::Of(object->GetWorld());
    if (!system)
        LOG_WARN("tween: %s on '%s': the world has no tween system; nothing tweened", what, object->Path().c_str());
    return system;
}

// One body for all requests: the member pointer selects the request, and the object is
// dereferenced only when a system was found.
template <class Args>
TweenHandle Forward(ObjectRef ref, const Args& args, const char* what,
                    TweenHandle (TweenSystem::*request)(GameObject&, const Args&)) {
    GameObject* o;
    TweenSystem* system = SystemOf(ref, what, o);
    return system ? (system->*request)(*o, args) : TweenHandle{};
}

} // namespace

TweenHandle Tween::MoveTo(ObjectRef o, const MoveArgs& a) { return Forward(o, a, "MoveTo", &TweenSystem::MoveTo); }
TweenHandle Tween::MoveFrom(ObjectRef o, const MoveArgs& a) {
    return Forward(o, a, "MoveFrom", &TweenSystem::MoveFrom);
}
TweenHandle Tween::ScaleTo(ObjectRef o, const ScaleArgs& a) { return Forward(o, a, "ScaleTo", &TweenSystem::ScaleTo); }
TweenHandle Tween::ScaleFrom(ObjectRef o, const ScaleArgs& a) {
    return Forward(o, a, "ScaleFrom", &TweenSystem::ScaleFrom);
}
TweenHandle Tween::RotateTo(ObjectRef o, const RotateArgs& a) {
    return Forward(o, a, "RotateTo", &TweenSystem::RotateTo);
}
TweenHandle Tween::RotateFrom(ObjectRef o, const RotateArgs& a) {
    return Forward(o, a, "RotateFrom", &TweenSystem::RotateFrom);
}
TweenHandle Tween::ColorTo(ObjectRef o, const ColorArgs& a) { return Forward(o, a, "ColorTo", &TweenSystem::ColorTo); }
TweenHandle Tween::ColorFrom(ObjectRef o, const ColorArgs& a) {
    return Forward(o, a, "ColorFrom", &TweenSystem::ColorFrom);
}
TweenHandle Tween::ValueTo(ObjectRef o, const ValueArgs& a) { return Forward(o, a, "ValueTo", &TweenSystem::ValueTo); }

// Unlike the requests, a missing object or system is no cause for a warning here: there is nothing
// to stop, and the answer is 0.
int Tween::Stop(ObjectRef ref) {
    GameObject* o = ref.Get();
    if (!o) return 0;
    TweenSystem* system = TweenSystem::Of(o->GetWorld());
    return system ? system->Stop(*o) : 0;
}

int Tween::Count(ObjectRef ref) {
    GameObject* o = ref.Get();
    if (!o) return 0;
    TweenSystem* system = TweenSystem::Of(o->GetWorld());
    return system ? system->Count(*o) : 0;
}

} // namespace platform
