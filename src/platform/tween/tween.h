#pragma once
// Tween requests: move, scale, turn or recolour an object, or count a value,
// from where it is to given end values over a time (or at a speed), with a
// delay, an easing curve, optional looping and callbacks by method name.
//
//   Tween::MoveTo(panel, {.x = -810, .space = Space::Self, .time = 1.5f, .easing = Ease::Linear});
//   Tween::ScaleTo(md, {.x = 1, .y = 1, .time = 0.5f, .easing = Ease::Spring,
//                       .onComplete = "enableMission", .onCompleteTarget = &Object()});
//   Tween::RotateTo(door, {.y = 60, .space = Space::Self, .speed = 50, .easing = Ease::Spring});
//   Tween::ValueTo(&Object(), {.from = 15, .to = 30, .integer = true,
//                              .onUpdate = "UpdateScoreDisplay", .onComplete = "stop_audio"});
//   Tween::MoveTo(camera, {.path = "camFollow", .time = 200, .loop = TweenLoop::Loop});
//
// Rules every request follows:
//  - Axes (or colour channels) left unset keep their value; a whole vector and
//    single axes may be mixed, the single axes win.
//  - A "To" request starts from the values the object has when the tween starts
//    (after its delay). A "From" request jumps to the given values at once and
//    returns to the values the object had when it was requested.
//  - Time is scaled game time: tweens hold while the time scale is 0, unless
//    realTime is set. A tween's clock starts the frame after its request.
//  - `speed` > 0 replaces `time`: units per second for moves, paths and scales,
//    degrees per second for turns (the length of the per-axis turn), value units
//    per second for value and colour tweens.
//  - When a move, scale, turn or colour tween starts it takes its axes over from
//    older tweens of the same kind on the object; an older tween left with no
//    axes ends without its completion call. Turns are taken over whole.
//  - Callbacks are public methods (see reflect/type_registry.h) called on every
//    component of the callback object that has them; the object defaults to the
//    tweened one. A per-step call passes the value of a value tween and nothing
//    otherwise; the completion call passes onCompleteParams. Names are interned
//    when the request is made.
//  - A looping tween never completes; Tween::Stop ends it.
//  - A tween whose object (or colour component) is destroyed ends silently.
//  - Tweens run whether or not their object is active.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"
#include "platform/reflect/value.h"
#include "platform/tween/easing.h"

namespace platform {

enum class TweenLoop : uint8_t {
    None,     // runs once and completes
    Loop,     // starts over from its start values after each run
    PingPong, // runs forward, then back, and so on
};

/// Names a tween of one TweenSystem; stale once the tween has ended.
struct TweenHandle {
    uint32_t index = 0;
    uint32_t generation = 0; // 0 never names a tween
    constexpr bool IsNull() const { return generation == 0; }
    constexpr bool operator==(const TweenHandle&) const = default;
};

/// The easing used when a request names none: slow at both ends, so looping
/// paths and back-and-forth motions have no jolt where runs meet.
inline constexpr Ease kDefaultEase = Ease::EaseInOutSine;

// Fields every request has, after its own. Designated initialisers follow this order.
#define VELMORA_TWEEN_COMMON_FIELDS                                                                  \
    float time = 1.0f;            /* seconds for one run */                                        \
    float speed = 0.0f;           /* > 0: per-second rate that sets the time instead */            \
    float delay = 0.0f;           /* seconds before it starts */                                   \
    Ease easing = kDefaultEase;                                                                    \
    TweenLoop loop = TweenLoop::None;                                                              \
    bool realTime = false;        /* true: runs on real time, ignoring the time scale */           \
    std::string_view onUpdate;    /* method called after every step */                             \
    ObjectRef onUpdateTarget;     /* default: the tweened object */                                \
    std::string_view onComplete;  /* method called once when the tween ends by itself */           \
    ObjectRef onCompleteTarget;   /* default: the tweened object */                                \
    Value onCompleteParams;       /* argument of the completion call (none, int, float...) */

struct MoveArgs {
    std::optional<Vec3> position;
    std::optional<float> x, y, z;
    std::string_view path;        // a named path (see TweenSystem::DefinePath) instead of a position
    bool orientToPath = false;    // path moves: face along the path
    Space space = Space::World;   // Space::Self: local position (and path points in the parent's space)
    VELMORA_TWEEN_COMMON_FIELDS
};

struct ScaleArgs {
    std::optional<Vec3> scale;    // local scale
    std::optional<float> x, y, z;
    VELMORA_TWEEN_COMMON_FIELDS
};

struct RotateArgs {
    std::optional<Vec3> rotation; // Euler degrees; each axis turns the short way round
    std::optional<float> x, y, z;
    Space space = Space::World;
    VELMORA_TWEEN_COMMON_FIELDS
};

struct ColorArgs {
    std::optional<Color> color;
    std::optional<float> r, g, b, a;
    VELMORA_TWEEN_COMMON_FIELDS
};

struct ValueArgs {
    float from = 0.0f;
    float to = 1.0f;
    bool integer = false;         // pass the value rounded to an int (for int methods)
    VELMORA_TWEEN_COMMON_FIELDS
};

#undef VELMORA_TWEEN_COMMON_FIELDS

/// Requests on an object's world's TweenSystem. Each returns a null handle, with one
/// warning, for a missing object, a world without a tween system, or a request with
/// nothing to do (no axis, no colour component, an unknown path).
class Tween {
public:
    static TweenHandle MoveTo(ObjectRef object, const MoveArgs& args);
    static TweenHandle MoveFrom(ObjectRef object, const MoveArgs& args);
    static TweenHandle ScaleTo(ObjectRef object, const ScaleArgs& args);
    static TweenHandle ScaleFrom(ObjectRef object, const ScaleArgs& args);
    static TweenHandle RotateTo(ObjectRef object, const RotateArgs& args);
    static TweenHandle RotateFrom(ObjectRef object, const RotateArgs& args);
    static TweenHandle ColorTo(ObjectRef object, const ColorArgs& args);
    static TweenHandle ColorFrom(ObjectRef object, const ColorArgs& args);
    static TweenHandle ValueTo(ObjectRef object, const ValueArgs& args);

    /// Ends every tween on the object at once, without completion calls. Returns how many.
    static int Stop(ObjectRef object);
    /// Tweens on the object that have not ended (waiting ones included).
    static int Count(ObjectRef object);
};

} // namespace platform
