#pragma once
// Counts heap allocations made through operator new between Start and Stop, for
// checks that steady-state frames allocate nothing. The replacement operator new
// lives in its own file so the compiler never sees it paired with its caller's delete.

namespace frontend_test {

void StartCountingNews();
/// Allocations since StartCountingNews.
long StopCountingNews();

} // namespace frontend_test
