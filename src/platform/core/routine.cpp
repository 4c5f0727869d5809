#include "platform/core/routine.h"

#include <array>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/routine_scheduler.h"

namespace platform {
namespace {

// Coroutine frames come from free lists of fixed-size blocks, grown a chunk at a
// time and never shrunk: once a scene has run for a while, starting a routine
// touches no allocator. Frames larger than the biggest block use the heap and
// say so once.
constexpr std::array<size_t, 5> kBlockSizes = {128, 256, 512, 1024, 2048};
constexpr size_t kBlocksPerChunk = 64;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::array<FreeBlock*, kBlockSizes.size()> free{};
    std::vector<void*> chunks;
    size_t heapFallbacks = 0;

    ~Pool() {
        for (void* c : chunks) std::free(c);
    }

    static int ClassOf(size_t size) {
        for (size_t i = 0; i < kBlockSizes.size(); ++i)
            if (size <= kBlockSizes[i]) return static_cast<int>(i);
        return -1;
    }

    void Grow(int cls) {
        size_t bs = kBlockSizes[static_cast<size_t>(cls)];
        char* chunk = static_cast<char*>(std::malloc(bs * kBlocksPerChunk));
        if (!chunk) throw std::bad_alloc();
        chunks.push_back(chunk);
        for (size_t i = 0; i < kBlocksPerChunk; ++i) {
            auto* b = reinterpret_cast<FreeBlock*>(chunk + i * bs);
            b->next = free[static_cast<size_t>(cls)];
            free[static_cast<size_t>(cls)] = b;
        }
    }
};

Pool& P() {
    static Pool pool;
    return pool;
}

} // namespace

void* Routine::promise_type::operator new(size_t size) {
    Pool& p = P();
    int cls = Pool::ClassOf(size);
    if (cls < 0) {
        if (p.heapFallbacks++ == 0)
            LOG_WARN("Routine: a coroutine frame of %zu bytes is larger than the pool's blocks; using the heap",
                     size);
        return ::operator new(size);
    }
    auto c = static_cast<size_t>(cls);
    if (!p.free[c]) p.Grow(cls);
    FreeBlock* b = p.free[c];
    p.free[c] = b->next;
    return b;
}

void Routine::promise_type::operator delete(void* ptr, size_t size) noexcept {
    int cls = Pool::ClassOf(size);
    if (cls < 0) {
        ::operator delete(ptr);
        return;
    }
    auto* b = static_cast<FreeBlock*>(ptr);
    Pool& p = P();
    b->next = p.free[static_cast<size_t>(cls)];
    p.free[static_cast<size_t>(cls)] = b;
}

void Routine::promise_type::unhandled_exception() noexcept {
    LOG_ERROR("Routine: an exception escaped a routine; the routine ends here");
}

size_t RoutineHeapFallbacks() { return P().heapFallbacks; }

namespace detail {
double SchedulerNow(RoutineScheduler* s, WaitKind clock) { return s ? s->Now(clock) : 0.0; }
uint64_t SchedulerFrame(RoutineScheduler* s) { return s ? s->Frame() : 0; }
} // namespace detail

} // namespace platform
