// Benchmark main shared by every bench binary.
//
// Figures are only ever quoted as ratios measured in one run: a benchmark whose
// name starts with "BM_Baseline" is the reference for the benchmarks registered
// after it (up to the next baseline), and the summary prints each one's time
// divided by its baseline's. A benchmark may also name its own baseline with the
// label "vs:<baseline name>".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Row {
    std::string name;
    std::string label;
    double ns = 0;        // real time per iteration, nanoseconds
    std::string baseline; // name of the baseline in force when it ran
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // With repetitions only the median counts; without, the single run does.
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            if (r.run_type == Run::RT_Iteration && r.repetitions > 1) continue;
            Row row;
            row.name = r.benchmark_name();
            row.label = r.report_label;
            row.ns = r.GetAdjustedRealTime() * Multiplier(r.time_unit);
            const std::string base = r.run_name.function_name;
            if (base.rfind("BM_Baseline", 0) == 0) current_ = row.name;
            row.baseline = current_;
            if (row.label.rfind("vs:", 0) == 0) row.baseline = row.label.substr(3);
            times_[row.name] = row.ns;
            rows_.push_back(row);
        }
    }

    void PrintRatios() const {
        std::printf("\nratios (time / baseline time, same run):\n");
        for (const Row& r : rows_) {
            auto it = times_.find(r.baseline);
            if (r.baseline.empty() || it == times_.end() || r.name == r.baseline) {
                std::printf("  %-60s %12.1f ns  (baseline)\n", r.name.c_str(), r.ns);
                continue;
            }
            std::printf("  %-60s %12.1f ns  %10.4gx %s\n", r.name.c_str(), r.ns, r.ns / it->second,
                        r.baseline.c_str());
        }
    }

private:
    static double Multiplier(benchmark::TimeUnit u) {
        switch (u) {
        case benchmark::kNanosecond: return 1.0;
        case benchmark::kMicrosecond: return 1e3;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kSecond: return 1e9;
        }
        return 1.0;
    }
    std::vector<Row> rows_;
    std::map<std::string, double> times_;
    std::string current_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
