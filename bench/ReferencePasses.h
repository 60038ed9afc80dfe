// The passes the benchmark measures ours against: the pass as first designed (one record per
// point, the two-lane pair kernel over the active list, compaction on the main thread), a
// scalar one-point-at-a-time pass, and a register-only loop of the step formula that shows the
// machine's ceiling.
#pragma once

#include <cstdint>
#include <memory>

namespace reference {

constexpr int kPoints = 512 * 512;

struct Record {
    double zRe, zIm, cRe, cIm;
    std::uint32_t count;
};

// The field as first designed; `Setup` fills it like SetupField, `Pass` runs one pass.
class RecordField {
public:
    void Setup(double left, double top, double right, double bottom, bool zStartsAtC);
    // The two-lane pair kernel, six steps, pairs spread over the workers, compaction after.
    void PairPass();
    // One point at a time, one step, on the calling thread, compaction inline.
    void ScalarPass();
    int ActiveCount() const { return activeCount; }

private:
    std::unique_ptr<Record[]> records;
    std::unique_ptr<std::int32_t[]> list;
    int activeCount = 0;
};

// Point-steps of the step formula in registers only, at the widest vector width of the CPU with
// enough chains in flight; returns a value that depends on every step (so nothing is dropped).
double RooflineSteps(long long pointSteps);
// The widest vector width the roofline used, in doubles.
int RooflineLanes();

}  // namespace reference
