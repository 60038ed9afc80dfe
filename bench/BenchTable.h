// Collecting Google Benchmark's medians and printing the figures of the performance targets as
// one table: figure, target, measured, pass or miss.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// Keeps the median real time (nanoseconds) of each benchmark run with repetitions.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median") medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The median of a benchmark, in nanoseconds (its time unit is set to nanoseconds).
    double Median(const std::string& name) const {
        auto found = medians.find(name);
        return found == medians.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> medians;
};

struct Row {
    std::string figure;
    std::string target;
    std::string measured;
    std::string verdict;  // "pass", "miss" or "reported"
};

// Repetitions with their median reported, in nanoseconds of real time, as the table reads them.
inline benchmark::internal::Benchmark* Configure(benchmark::internal::Benchmark* b) {
    return b->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kNanosecond)->UseRealTime();
}

void PrintTable(const std::vector<Row>& rows);
// A text of a number with `digits` decimals and a unit.
std::string Format(double value, int digits, const char* unit);

}  // namespace bench
