// Costs of the services' checks, which run on button presses: checking an
// address and building a mail address, against copying the same text.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/log.h"
#include "platform/services/ad_requester.h"
#include "platform/services/url_opener.h"

namespace {

using namespace platform;

const std::string kUrl = "https://velmora.example/store/apps/developer?id=Velmora+Games&hl=en";

void BM_Baseline_CopyAddress(benchmark::State& state) {
    for (auto _ : state) {
        std::string copy = kUrl;
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_Baseline_CopyAddress);

void BM_CheckAddress(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(UrlOpener::Check(kUrl));
}
BENCHMARK(BM_CheckAddress);

void BM_OpenRecorded(benchmark::State& state) {
    log::GetSettings().echo = false;
    for (auto _ : state) {
        UrlOpener opener = UrlOpener::Recording();
        benchmark::DoNotOptimize(opener.Open(kUrl));
    }
}
BENCHMARK(BM_OpenRecorded);

void BM_FeedbackMailAddress(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(UrlOpener::MailtoUrl("feedback@velmora.example", "Velmora feedback",
                                                      "Package: com.velmora\nVersion: 1 , 1.0\n\n"));
}
BENCHMARK(BM_FeedbackMailAddress);

// The ad requester's per-frame work with both ads loaded: what every frame pays.
void BM_AdTick(benchmark::State& state) {
    log::GetSettings().echo = false;
    Settings s;
    s.bannerUnitId = "b";
    s.interstitialUnitId = "i";
    AdRequester ads(s);
    ads.RequestBanner();
    ads.RequestInterstitial();
    double now = 10;
    for (auto _ : state) {
        ads.Tick(now += 1.0 / 60);
        benchmark::DoNotOptimize(ads.Banner().loaded);
    }
}
BENCHMARK(BM_AdTick);

} // namespace
