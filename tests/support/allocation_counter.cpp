#include "support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gCount{0};
std::atomic<long> gTotal{0};
} // namespace

void* operator new(std::size_t size) {
    gTotal.fetch_add(1, std::memory_order_relaxed);
    if (gCounting.load(std::memory_order_relaxed)) gCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The no-throw form too (std::stable_sort's buffer uses it): every new of the program then
// comes from malloc and may go back through either delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    gTotal.fetch_add(1, std::memory_order_relaxed);
    if (gCounting.load(std::memory_order_relaxed)) gCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace testing_support {

void StartCountingNews() {
    gCount = 0;
    gCounting = true;
}

long StopCountingNews() {
    gCounting = false;
    return gCount.load();
}

long AllocationCount() { return gTotal.load(std::memory_order_relaxed); }

} // namespace testing_support
