#pragma once
// Counts heap allocations between Start and Stop, for checks that a running
// frame allocates nothing. The replacement operator new lives in its own file.
namespace render_test {

void StartCountingAllocations();
/// Allocations since StartCountingAllocations.
long StopCountingAllocations();

} // namespace render_test
