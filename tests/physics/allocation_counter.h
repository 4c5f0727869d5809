#pragma once
// Counts heap allocations made through operator new between Start and Stop, for
// checks that steady-state code allocates nothing. The replacement operator new
// lives in its own file so the compiler never sees it paired with its caller's delete.

namespace test {

void StartCountingNews();
/// Allocations since StartCountingNews.
long StopCountingNews();

} // namespace test
