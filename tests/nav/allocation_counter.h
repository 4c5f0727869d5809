#pragma once
// Counts every heap allocation made through operator new in the test binary, so
// tests can show a steady frame makes none. The replacement operator new lives in
// its own file so the compiler never pairs it with its caller's delete.

namespace nav_test {

/// Allocations through operator new since the program started.
long AllocationCount();

} // namespace nav_test
