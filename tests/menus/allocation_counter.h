#pragma once
// Counts heap allocations made through operator new between Start and Stop, for
// checks that steady menu frames allocate nothing. The replacement operator new
// lives in its own file so the compiler never sees it paired with its caller's delete.

namespace menus_test {

void StartCountingNews();
/// Allocations since StartCountingNews.
long StopCountingNews();

} // namespace menus_test
