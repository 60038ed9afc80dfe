// The OrbiscaSerial pass against a scalar one-point-at-a-time pass over records, after 200
// passes at the home view; the medians go to the file ORBISCA_SERIAL_FIGURES names, for the
// table of the main benchmark.
#include "BenchTable.h"
#include "PointField.h"
#include "ReferencePasses.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

namespace {

constexpr double kHome[4] = {-2.05, -1.3, 0.55, 1.3};

void SerialPass(benchmark::State& state) {
    PointField field;
    field.SetupField(kHome[0], kHome[1], kHome[2], kHome[3]);
    for (int pass = 0; pass < 200; ++pass) field.IterateOrbisca();
    for (auto _ : state) field.IterateOrbisca();
}

void ScalarPass(benchmark::State& state) {
    reference::RecordField field;
    field.Setup(kHome[0], kHome[1], kHome[2], kHome[3], false);
    for (int pass = 0; pass < 200; ++pass) field.ScalarPass();
    for (auto _ : state) field.ScalarPass();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (auto [name, function] : {std::pair{"serial_pass", SerialPass}, {"scalar_pass", ScalarPass}}) {
        bench::Configure(benchmark::RegisterBenchmark(name, function))->Iterations(200);
    }
    bench::MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    if (const char* path = std::getenv("ORBISCA_SERIAL_FIGURES")) {
        std::ofstream(path) << "serial_pass=" << collector.Median("serial_pass") << "\n"
                            << "scalar_pass=" << collector.Median("scalar_pass") << "\n";
    }
    return 0;
}
