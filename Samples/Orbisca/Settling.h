// Settling: a point whose z comes back, bit for bit, to a value its orbit had before can never
// escape: the step is a fixed function of z and c, so the orbit repeats that cycle forever.
// Such a point leaves the passes; what full iteration would show of it at any later pass follows
// from the cycle. Both kernels look for cycles with Brent's method, on every kCheckInterval-th
// pass of the field: a point keeps one earlier z and compares its z with it at each check,
// saving its z instead at checks 0, 1, 2, 4, 8, ... of its own (so the saved value keeps up with
// cycles of any length). There is no tolerance: a point whose orbit only nearly repeats stays
// live.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace settling {

// Passes between two cycle checks: a check pass reads and writes the saved z besides the pass's
// own traffic, so checking on one pass in sixteen keeps that cost out of sight.
constexpr std::uint32_t kCheckInterval = 16;

// Whether the pass that brings the field to `passesAfter` passes since its set-up checks cycles.
inline bool IsCheckPass(std::int64_t passesAfter) { return passesAfter % kCheckInterval == 0; }

// Whether a point that has `count` passes after a check pass saves its z there rather than
// compares it. A point's count differs from the field's pass number by a constant, so its checks
// are numbered count / kCheckInterval, one apart.
inline bool SavesAtCheck(std::uint32_t count) {
    const std::uint32_t check = count / kCheckInterval;
    return (check & (check - 1)) == 0;
}

inline bool SameBits(double a, double b) {
    std::uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// The length in steps of the cycle that (re, im) lies on, found by stepping until z is back;
// `Step(re, im, cRe, cIm)` is the kernel's step. Only for a z known to lie on a cycle.
template <class StepFunction>
std::uint64_t CycleLength(double re, double im, double cRe, double cIm, StepFunction step) {
    double zRe = re, zIm = im;
    std::uint64_t length = 0;
    do {
        step(zRe, zIm, cRe, cIm);
        ++length;
    } while (!SameBits(zRe, re) || !SameBits(zIm, im));
    return length;
}

// The length recorded for a deep point that settles without a cycle found: one known to lie in
// the set. (A settled deep point keeps the z it settled with and reads no length.)
constexpr std::uint64_t kNoCycle = ~std::uint64_t{0};

// The settled points of a field, by grid index: the length of the cycle each reached (0 while
// the point is live) and the field's pass count when it settled. The grid keeps a settled
// point's z and count as they were then.
class SettledPoints {
public:
    void Reset(int points) {
        length.assign(static_cast<std::size_t>(points), 0);
        settledAt.assign(static_cast<std::size_t>(points), 0);
    }
    bool IsSettled(int i) const { return length[static_cast<std::size_t>(i)] != 0; }
    std::uint64_t CycleLength(int i) const { return length[static_cast<std::size_t>(i)]; }
    std::uint32_t SettledAt(int i) const { return settledAt[static_cast<std::size_t>(i)]; }
    void MakeLive(int i) { length[static_cast<std::size_t>(i)] = 0; }
    void Settle(int i, std::uint64_t cycleLength, std::uint32_t passes) {
        length[static_cast<std::size_t>(i)] = cycleLength;
        settledAt[static_cast<std::size_t>(i)] = passes;
    }
    void Copy(int from, int to) {
        length[static_cast<std::size_t>(to)] = length[static_cast<std::size_t>(from)];
        settledAt[static_cast<std::size_t>(to)] = settledAt[static_cast<std::size_t>(from)];
    }
    // Where the passes record a point that settles.
    std::uint64_t* Lengths() { return length.data(); }
    std::uint32_t* Passes() { return settledAt.data(); }

private:
    std::vector<std::uint64_t> length;
    std::vector<std::uint32_t> settledAt;
};

}  // namespace settling
