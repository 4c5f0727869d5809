#pragma once
// Timed routines: C++20 coroutines that a component starts and the world
// resumes once per frame, after the every-frame calls.
//
//   Routine LevelTimer::EndAfterGoal() {
//       co_await WaitSeconds(2.5f);   // scaled game time: holds while the time scale is 0
//       ...
//   }
//   StartRoutine(EndAfterGoal(), "EndAfterGoal");
//
// A routine runs at once up to its first wait. It belongs to its component:
// it stops when the component's object is deactivated or destroyed, and can be
// stopped by name or all at once. Routines whose wait ends during the routine
// pass itself (one started by another routine, say) first run in the next pass.
// Coroutine frames come from a fixed-size block pool, so starting a routine
// every frame costs no heap allocation in steady state.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace platform {

class RoutineScheduler;

enum class WaitKind : uint8_t { None, Frame, ScaledTime, RealTime, Condition };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;                 // seconds on the clock the wait uses
        uint64_t frame = 0;               // for Frame waits: resume after this frame
        bool (*condition)(void*) = nullptr;
        void* conditionState = nullptr;
        RoutineScheduler* scheduler = nullptr;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        static void* operator new(size_t size);
        static void operator delete(void* p, size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    /// Gives up ownership of the coroutine (the scheduler takes it).
    Handle Release() { return std::exchange(handle_, {}); }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

/// Identifies a started routine; stale once it has ended.
struct RoutineHandle {
    uint32_t slot = UINT32_MAX;
    uint32_t generation = 0;
    bool Valid() const { return slot != UINT32_MAX; }
};

namespace detail {
double SchedulerNow(RoutineScheduler* s, WaitKind clock);
uint64_t SchedulerFrame(RoutineScheduler* s);
} // namespace detail

/// Waits `seconds` of scaled game time (does not advance while the time scale is 0).
struct WaitSeconds {
    constexpr explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = WaitKind::ScaledTime;
        p.until = detail::SchedulerNow(p.scheduler, WaitKind::ScaledTime) + seconds;
        p.frame = detail::SchedulerFrame(p.scheduler);
    }
    void await_resume() const noexcept {}
};

/// Waits `seconds` of real time, whatever the time scale.
struct WaitRealSeconds {
    constexpr explicit WaitRealSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = WaitKind::RealTime;
        p.until = detail::SchedulerNow(p.scheduler, WaitKind::RealTime) + seconds;
        p.frame = detail::SchedulerFrame(p.scheduler);
    }
    void await_resume() const noexcept {}
};

/// Waits until the next frame's routine pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = WaitKind::Frame;
        p.frame = detail::SchedulerFrame(p.scheduler);
    }
    void await_resume() const noexcept {}
};

/// Waits until `condition()` is true, tested once per routine pass (the first test comes in
/// the next pass, even when it already holds).
template <class F>
struct WaitUntil {
    F condition;
    explicit WaitUntil(F f) : condition(std::move(f)) {}
    static bool Call(void* self) { return static_cast<WaitUntil*>(self)->condition(); }
    // Always suspends: the condition is first tested in a routine pass, like every other wait.
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        auto& p = h.promise();
        p.wait = WaitKind::Condition;
        p.condition = &WaitUntil::Call;
        p.conditionState = this;
        p.frame = detail::SchedulerFrame(p.scheduler);
    }
    void await_resume() const noexcept {}
};

/// Number of coroutine frames that did not fit a pool block and came from the heap.
size_t RoutineHeapFallbacks();

} // namespace platform
