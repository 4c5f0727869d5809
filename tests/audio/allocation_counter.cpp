/*
 * Replaces the program's global operator new and delete with malloc and free, and tallies news
 * from any thread while counting is switched on.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<long> news{0};
} // namespace

namespace audio_test {
void StartCountingNews() {
    news = 0;
    counting = true;
}
long StopCountingNews() {
    counting = false;
    return news;
}
} // namespace audio_test

void* operator new(std::size_t n) {
    if (counting) ++news;
    // malloc(0) may return null, which would pass for running out of memory.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
