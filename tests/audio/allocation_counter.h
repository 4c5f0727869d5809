#pragma once
// Counts operator new calls between Start and Stop, for checks that steady-state
// audio code allocates nothing. The replacement operator new lives in its own
// file so the compiler never sees it paired with its caller's delete.

namespace audio_test {

void StartCountingNews();
/// Allocations since StartCountingNews.
long StopCountingNews();

} // namespace audio_test
