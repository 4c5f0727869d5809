/*
 * Replaces global operator new and delete with malloc and free, counting allocations while a flag
 * is raised.
 */
#include "render/alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gCount{0};
} // namespace

void* operator new(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gCount.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken here for running out of memory.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace render_test {

void StartCountingAllocations() {
    gCount = 0;
    gCounting = true;
}

long StopCountingAllocations() {
    gCounting = false;
    return gCount.load();
}

} // namespace render_test
