#pragma once
// Counts heap allocations made through operator new, for checks that steady
// frames allocate nothing. Tests that use it link velmora_allocation_counter,
// whose replacement operator new lives in its own file so the compiler never
// pairs it with its caller's delete.

namespace testing_support {

/// Starts a count from zero.
void StartCountingNews();
/// Allocations since StartCountingNews.
long StopCountingNews();
/// Allocations since the program started (counted always).
long AllocationCount();

} // namespace testing_support
