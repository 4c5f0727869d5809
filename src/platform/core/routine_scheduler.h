#pragma once
// Keeps the started routines and delayed calls of a world and resumes them in
// the routine pass of each frame (after Update, before LateUpdate).
#include <cstdint>
#include <vector>

#include "platform/core/name_table.h"
#include "platform/core/routine.h"

namespace platform {

class Clock;
class Component;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Takes the routine, runs it up to its first wait and keeps it if it has not ended.
    RoutineHandle Start(Component& owner, Routine routine, NameId name);
    /// Calls fn(owner, data) after `delay` seconds of scaled time (real time if `realTime`).
    RoutineHandle CallLater(Component& owner, float delay, bool realTime, void (*fn)(Component&, const void*),
                            const void* data, NameId name);
    void Stop(RoutineHandle handle);
    /// Stops the routines and delayed calls of `owner` started under `name`.
    void StopNamed(Component& owner, NameId name);
    void StopAll(Component& owner);
    bool IsRunning(RoutineHandle handle) const;
    /// True while a routine or delayed call of `owner` started under `name` has not ended.
    bool IsRunning(const Component& owner, NameId name) const;

    /// The routine pass: resumes every routine whose wait is over, in a fixed, repeatable order.
    void Resume();
    size_t ActiveCount() const { return active_; }

    double Now(WaitKind clock) const;
    uint64_t Frame() const;

private:
    struct Slot {
        Routine::Handle handle;              // null for a delayed call
        Component* owner = nullptr;
        void (*call)(Component&, const void*) = nullptr;
        const void* callData = nullptr;
        bool (*condition)(void*) = nullptr;
        void* conditionState = nullptr;
        double until = 0;
        uint64_t frame = 0;
        uint64_t bornPass = 0;
        NameId name = kNoName;
        uint32_t generation = 1;
        WaitKind wait = WaitKind::None;
        bool used = false;
        bool running = false;
        bool stopRequested = false;
    };

    uint32_t Acquire(Component& owner, NameId name);
    void Release(uint32_t index);
    void RequestStop(uint32_t index);
    bool Due(const Slot& s) const;
    /// Resumes slot `index`; frees it when the routine ended or was stopped meanwhile.
    void Run(uint32_t index);

    const Clock& clock_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t active_ = 0;
    uint64_t pass_ = 0;
    bool inPass_ = false;
};

} // namespace platform
