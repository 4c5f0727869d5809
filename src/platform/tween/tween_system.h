#pragma once
// The tween frame system: owns every running tween of one world and the named
// paths they follow, and advances the tweens in the world's Advance pass (after
// routines, before LateUpdate).
//
// Tweens live in a pool of slots that grows only when more tweens run at once
// than ever before, so a frame allocates nothing. Requests go through Tween::*
// (tween.h), which finds the system of the object's world.
//
//   TweenSystem tweens;
//   tweens.Install(world);
//   tweens.DefinePath("camFollow", points);
//
// The system must go (or be uninstalled) before its world does. Starting a
// move, scale, turn or colour tween looks through the running tweens for ones
// to take axes from, so a request costs in proportion to how many are running.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/core/frame_system.h"
#include "platform/core/math.h"
#include "platform/tween/tween.h"

namespace platform {

class World;

class TweenSystem : public FrameSystem {
public:
    TweenSystem();
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;
    ~TweenSystem() override;

    void Install(World& world);
    void Uninstall(World& world);
    /// The world's tween system, or nullptr when none was installed.
    static TweenSystem* Of(const World& world);

    // ---- requests (Tween::* forwards here) ----
    TweenHandle MoveTo(GameObject& object, const MoveArgs& args);
    TweenHandle MoveFrom(GameObject& object, const MoveArgs& args);
    TweenHandle ScaleTo(GameObject& object, const ScaleArgs& args);
    TweenHandle ScaleFrom(GameObject& object, const ScaleArgs& args);
    TweenHandle RotateTo(GameObject& object, const RotateArgs& args);
    TweenHandle RotateFrom(GameObject& object, const RotateArgs& args);
    TweenHandle ColorTo(GameObject& object, const ColorArgs& args);
    TweenHandle ColorFrom(GameObject& object, const ColorArgs& args);
    TweenHandle ValueTo(GameObject& object, const ValueArgs& args);

    /// Ends a tween without its completion call; false when it had already ended.
    bool Stop(TweenHandle tween);
    int Stop(const GameObject& object);
    bool IsRunning(TweenHandle tween) const;
    int Count(const GameObject& object) const;
    /// Tweens that have not ended, over every object.
    size_t ActiveCount() const;

    // ---- paths ----
    /// Defines (or redefines) a named path through `points` (at least two). The path is a
    /// smooth curve through every point, travelled at an even pace. Tweens already on a
    /// path that is redefined or removed end with a warning. `owner` is whoever defined
    /// it (a TweenPath component); RemovePath with an owner removes only its own definition.
    bool DefinePath(std::string_view name, std::span<const Vec3> points, const void* owner = nullptr);
    bool RemovePath(std::string_view name, const void* owner = nullptr);
    bool HasPath(std::string_view name) const;
    /// Length of the curve in units; 0 for an unknown path.
    float PathLength(std::string_view name) const;
    /// The point at fraction `u` (0..1) of the path's length; the origin for an unknown path.
    Vec3 PathPoint(std::string_view name, float u) const;

    /// Advances every tween by `seconds` of scaled time (real time for realTime tweens:
    /// `realSeconds`). The frame calls it from Advance; benchmarks call it directly.
    void Step(float seconds, float realSeconds);

    // ---- FrameSystem ----
    void Advance(World& world) override;

    struct Impl; // the pool and the paths; defined in the .cpp

private:
    std::unique_ptr<Impl> impl_;
    World* world_ = nullptr;
};

} // namespace platform
