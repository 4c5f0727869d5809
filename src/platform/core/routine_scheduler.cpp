/*
 * Keeps routines and delayed calls in reusable slots, each named by an index and a generation.
 * Start runs a routine at once, whereas CallLater only records a call for a later pass. Resume
 * walks the slots and hands those that are due to Run, which copies the routine's next wait back
 * into its slot or frees it. Routine code may call back in here and grow slots_, so no slot
 * reference may be used across such a call.
 */
#include "platform/core/routine_scheduler.h"

#include "platform/core/clock.h"
#include "platform/core/component.h"

namespace platform {

RoutineScheduler::~RoutineScheduler() {
    for (Slot& s : slots_)
        if (s.used && s.handle) s.handle.destroy();
}

double RoutineScheduler::Now(WaitKind clock) const {
    return clock == WaitKind::RealTime ? clock_.UnscaledTime() : clock_.Time();
}

uint64_t RoutineScheduler::Frame() const { return clock_.FrameCount(); }

uint32_t RoutineScheduler::Acquire(Component& owner, NameId name) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
        // Every slot may come back at once: the free list never has to grow when one does.
        if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
    }
    Slot& s = slots_[index];
    uint32_t gen = s.generation;
    // Clears everything left by the previous user but keeps the generation, on which the rejection
    // of old handles rests.
    s = Slot{};
    s.generation = gen;
    s.used = true;
    s.owner = &owner;
    s.name = name;
    // Pass numbers start at 1, so 0 means born outside a pass. A slot taken during pass 7 is
    // skipped by pass 7 and can run in pass 8.
    s.bornPass = inPass_ ? pass_ : 0;
    ++owner.routineCount_;
    ++active_;
    return index;
}

void RoutineScheduler::Release(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.used) return;
    Routine::Handle h = s.handle;
    Component* owner = s.owner;
    s.used = false;
    s.handle = {};
    s.owner = nullptr;
    // Makes existing handles stale: one holding generation 1 no longer matches once the slot is at
    // 2.
    ++s.generation;
    --owner->routineCount_;
    --active_;
    free_.push_back(index);
    if (h) h.destroy(); // may run destructors of the routine's locals; the slot is already free
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine, NameId name) {
    if (!routine.Valid()) return {};
    uint32_t index = Acquire(owner, name);
    Slot& s = slots_[index];
    s.handle = routine.Release();
    // Must be set before Run, because the wait objects read the clock through this pointer when
    // the routine suspends.
    s.handle.promise().scheduler = this;
    RoutineHandle handle{index, s.generation};
    Run(index);
    // The routine may have ended or been stopped in its first run; the caller then gets an invalid
    // handle.
    return IsRunning(handle) ? handle : RoutineHandle{};
}

// The data pointer is stored as given, so what it points to must last until the call. A negative
// delay counts as zero, and even then the call waits for a later frame.
RoutineHandle RoutineScheduler::CallLater(Component& owner, float delay, bool realTime,
                                          void (*fn)(Component&, const void*), const void* data, NameId name) {
    uint32_t index = Acquire(owner, name);
    Slot& s = slots_[index];
    s.call = fn;
    s.callData = data;
    s.wait = realTime ? WaitKind::RealTime : WaitKind::ScaledTime;
    s.until = Now(s.wait) + (delay > 0 ? delay : 0);
    s.frame = Frame();
    return {index, s.generation};
}

void RoutineScheduler::RequestStop(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.used) return;
    if (s.running) {
        s.stopRequested = true; // the routine is on the stack: free it when it suspends
        return;
    }
    Release(index);
}

void RoutineScheduler::Stop(RoutineHandle h) {
    if (!IsRunning(h)) return;
    RequestStop(h.slot);
}

void RoutineScheduler::StopNamed(Component& owner, NameId name) {
    // Unnamed entries cannot be stopped by name; StopAll or their handle still reaches them.
    if (owner.routineCount_ == 0 || name == kNoName) return;
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].used && slots_[i].owner == &owner && slots_[i].name == name) RequestStop(i);
}

void RoutineScheduler::StopAll(Component& owner) {
    if (owner.routineCount_ == 0) return;
    // The owner's count falls with each release, which ends the scan early. A running routine
    // stays counted until it suspends.
    for (uint32_t i = 0; i < slots_.size() && owner.routineCount_ > 0; ++i)
        if (slots_[i].used && slots_[i].owner == &owner && !slots_[i].stopRequested) RequestStop(i);
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
    return h.slot < slots_.size() && slots_[h.slot].used && slots_[h.slot].generation == h.generation &&
           !slots_[h.slot].stopRequested;
}

bool RoutineScheduler::IsRunning(const Component& owner, NameId name) const {
    if (owner.routineCount_ == 0 || name == kNoName) return false;
    for (const Slot& s : slots_)
        if (s.used && s.owner == &owner && s.name == name && !s.stopRequested) return true;
    return false;
}

// Frame and time waits never end in the frame they began: a zero-second wait made in frame 10 is
// due in frame 11 at the earliest.
bool RoutineScheduler::Due(const Slot& s) const {
    uint64_t frame = Frame();
    switch (s.wait) {
    case WaitKind::None: return true;
    case WaitKind::Frame: return frame > s.frame;
    case WaitKind::ScaledTime: return frame > s.frame && clock_.Time() >= s.until;
    case WaitKind::RealTime: return frame > s.frame && clock_.UnscaledTime() >= s.until;
    case WaitKind::Condition: return s.condition(s.conditionState);
    }
    return false;
}

void RoutineScheduler::Run(uint32_t index) {
    Slot* s = &slots_[index];
    if (!s->handle) {
        // A delayed call: one shot, then the slot is free.
        auto fn = s->call;
        const void* data = s->callData;
        Component* owner = s->owner;
        // Freed before the call, so fn can start new work in this slot and a stop by the old
        // handle does nothing. The fields were copied out because Release clears the owner.
        Release(index);
        fn(*owner, data);
        return;
    }
    Routine::Handle h = s->handle;
    s->running = true;
    h.resume(); // may start or stop routines: slots_ can grow, so re-read the slot after
    s = &slots_[index];
    s->running = false;
    // A finished coroutine stays suspended at its end, so Release must destroy its frame.
    if (s->stopRequested || h.done()) {
        Release(index);
        return;
    }
    const auto& p = h.promise();
    // Due reads these copies, not the promise. conditionState points into the suspended
    // coroutine's frame and is valid only while that frame exists.
    s->wait = p.wait;
    s->until = p.until;
    s->frame = p.frame;
    s->condition = p.condition;
    s->conditionState = p.conditionState;
}

void RoutineScheduler::Resume() {
    ++pass_;
    inPass_ = true;
    // Slots are visited by index; a freed slot can be reused by a routine started
    // during this pass, which bornPass tells apart so it waits for the next pass.
    const size_t n = slots_.size();
    for (size_t i = 0; i < n; ++i) {
        const Slot& s = slots_[i];
        if (!s.used || s.running || s.bornPass == pass_ || !Due(s)) continue;
        Run(static_cast<uint32_t>(i));
    }
    inPass_ = false;
}

} // namespace platform
