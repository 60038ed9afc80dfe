// The batched pass over the working copy: every active point gains one pass in its count and
// advances six steps of the formula F in double precision, W points to a vector and U vectors in
// flight; then the escape test: |z|^2 >= 4 or not a number. On a check pass, also the cycle
// check of Settling.h against each point's saved z.
// Compiled once per instruction set (PackPass_*.cpp), each with its own vector width; everything
// here is internal to the file that includes it, so that no copy compiled for one instruction set
// can stand in for another's.
#pragma once

#include "PackPass.h"
#include "Settling.h"
#include "formulas/Formulas.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pack_step {
namespace {

// The vector of W doubles (spelled out per width: attributes do not pass through alias templates).
template <int W>
struct VectorOf;
template <>
struct VectorOf<2> {
    typedef double type __attribute__((vector_size(16)));
};
template <>
struct VectorOf<4> {
    typedef double type __attribute__((vector_size(32)));
};
template <>
struct VectorOf<8> {
    typedef double type __attribute__((vector_size(64)));
};
template <int W>
using Vector = typename VectorOf<W>::type;

// The counts of W points, and the escape results as W bytes.
template <int W>
struct CountsOf {
    typedef std::uint32_t type __attribute__((vector_size(W * 4)));
};
template <int W>
struct FlagsOf {
    typedef std::uint8_t type __attribute__((vector_size(W)));
};
// The bits of W doubles, for exact comparison.
template <int W>
struct BitsOf {
    typedef std::int64_t type __attribute__((vector_size(W * 8)));
};
static_assert(sizeof(Vector<8>) == 64, "eight lanes");

// Six steps of U vectors, in registers (fully unrolled, so that they stay there).
template <class F, int W, int U>
inline __attribute__((always_inline)) void Steps(Vector<W> (&zRe)[U], Vector<W> (&zIm)[U], const Vector<W> (&cRe)[U],
                                                 const Vector<W> (&cIm)[U]) {
#pragma GCC unroll 8
    for (int step = 0; step < PointStorage::kStepsPerPass; ++step) {
#pragma GCC unroll 8
        for (int u = 0; u < U; ++u) {
            F::Step(zRe[u], zIm[u], cRe[u], cIm[u]);
        }
    }
}

// The escape test of W points as W bytes of 0 or 1: escaped unless |z|^2 < 4, so that an orbit
// that overflowed within the six steps (inf - inf gives NaN) counts as escaped.
template <int W>
inline __attribute__((always_inline)) typename FlagsOf<W>::type EscapeFlags(Vector<W> zRe, Vector<W> zIm) {
    const auto bounded = (zIm * zIm + zRe * zRe) < 4.0;  // all ones where true; false for NaN
    return __builtin_convertvector(~bounded, typename FlagsOf<W>::type) & 1;
}

// Advances the block of the working copy at `at` in place and sets its leave flags. With
// kCheck, a point still inside whose z has the saved z's bits settles, and the saved z of the
// points at a saving check becomes their z.
template <class F, int W, int U, bool kCheck>
inline __attribute__((always_inline)) void AdvanceBlock(const PointPack& pack, int at) {
    Vector<W> zRe[U], zIm[U], cRe[U], cIm[U];
#pragma GCC unroll 8
    for (int u = 0; u < U; ++u) {
        std::memcpy(&zRe[u], pack.zRe + at + u * W, sizeof(Vector<W>));
        std::memcpy(&zIm[u], pack.zIm + at + u * W, sizeof(Vector<W>));
        std::memcpy(&cRe[u], pack.cRe + at + u * W, sizeof(Vector<W>));
        std::memcpy(&cIm[u], pack.cIm + at + u * W, sizeof(Vector<W>));
    }
    Steps<F, W, U>(zRe, zIm, cRe, cIm);
    using Counts = typename CountsOf<W>::type;
    using Bits = typename BitsOf<W>::type;
#pragma GCC unroll 8
    for (int u = 0; u < U; ++u) {
        std::memcpy(pack.zRe + at + u * W, &zRe[u], sizeof(Vector<W>));
        std::memcpy(pack.zIm + at + u * W, &zIm[u], sizeof(Vector<W>));
        auto flags = EscapeFlags<W>(zRe[u], zIm[u]);
        Counts counts;
        std::memcpy(&counts, pack.count + at + u * W, sizeof counts);
        counts += 1;
        std::memcpy(pack.count + at + u * W, &counts, sizeof counts);
        if constexpr (kCheck) {
            Bits savedRe, savedIm;
            std::memcpy(&savedRe, pack.savedZRe + at + u * W, sizeof savedRe);
            std::memcpy(&savedIm, pack.savedZIm + at + u * W, sizeof savedIm);
            const Bits re = reinterpret_cast<Bits>(zRe[u]), im = reinterpret_cast<Bits>(zIm[u]);
            const Counts check = counts / settling::kCheckInterval;
            const Bits saves = __builtin_convertvector((check & (check - 1)) == 0, Bits);
            const Bits inside = reinterpret_cast<Bits>((zIm[u] * zIm[u] + zRe[u] * zRe[u]) < 4.0);
            const Bits settles = (re == savedRe) & (im == savedIm) & ~saves & inside;
            flags |= __builtin_convertvector(settles, typename FlagsOf<W>::type) & (PointPack::kLeaves | PointPack::kSettles);
            savedRe = (re & saves) | (savedRe & ~saves);
            savedIm = (im & saves) | (savedIm & ~saves);
            std::memcpy(pack.savedZRe + at + u * W, &savedRe, sizeof savedRe);
            std::memcpy(pack.savedZIm + at + u * W, &savedIm, sizeof savedIm);
        }
        std::memcpy(pack.leaving + at + u * W, &flags, sizeof flags);
    }
}

// The positions of the block at `at` that lie in begin..end, as bits (the others are inactive
// or padding).
template <int kBlock>
inline std::uint64_t PositionsInRange(int at, int begin, int end) {
    std::uint64_t bits = ~std::uint64_t{0} >> (64 - kBlock);
    if (at < begin) bits &= ~std::uint64_t{0} << (begin - at);
    if (end - at < kBlock) bits &= (std::uint64_t{1} << (end - at)) - 1;
    return bits;
}

// The first pass over the block of a fresh field at `at` (list positions are grid indices, z = c,
// count 0): only c is read, and the block's new state goes straight to the grid, escape flags in
// the counts. The survivors are then packed into the working copy at `write` and downwards,
// which is never below the block. Positions past `end` are padding. Returns how many escaped.
// Their saved z is left unset: a point's first cycle check after its start (at most 16 passes
// in) always saves.
template <class F, int W, int U>
inline __attribute__((always_inline)) int AdvanceFreshBlock(const PointPack& pack, int at, int end, int& write) {
    constexpr int kBlock = W * U;
    Vector<W> zRe[U], zIm[U], cRe[U], cIm[U];
#pragma GCC unroll 8
    for (int u = 0; u < U; ++u) {
        std::memcpy(&cRe[u], pack.gridCRe + at + u * W, sizeof(Vector<W>));
        std::memcpy(&cIm[u], pack.gridCIm + at + u * W, sizeof(Vector<W>));
        zRe[u] = cRe[u];
        zIm[u] = cIm[u];
    }
    Steps<F, W, U>(zRe, zIm, cRe, cIm);
    using Counts = typename CountsOf<W>::type;
    alignas(8) std::uint8_t flags[kBlock];
#pragma GCC unroll 8
    for (int u = 0; u < U; ++u) {
        std::memcpy(pack.gridZRe + at + u * W, &zRe[u], sizeof(Vector<W>));
        std::memcpy(pack.gridZIm + at + u * W, &zIm[u], sizeof(Vector<W>));
        const auto blockFlags = EscapeFlags<W>(zRe[u], zIm[u]);
        std::memcpy(flags + u * W, &blockFlags, sizeof blockFlags);
        const Counts counts = (__builtin_convertvector(blockFlags, Counts) << 31) | 1u;
        std::memcpy(pack.gridCount + at + u * W, &counts, sizeof counts);
    }
    const std::uint64_t inRange = PositionsInRange<kBlock>(at, 0, end);
    const std::uint64_t escaped = EscapeBits(flags, kBlock) & inRange;
    for (std::uint64_t survivors = inRange & ~escaped; survivors != 0;) {
        const int k = 63 - __builtin_clzll(survivors);
        survivors ^= std::uint64_t{1} << k;
        pack.zRe[write] = pack.gridZRe[at + k];
        pack.zIm[write] = pack.gridZIm[at + k];
        pack.cRe[write] = pack.gridCRe[at + k];
        pack.cIm[write] = pack.gridCIm[at + k];
        pack.count[write] = 1u;
        pack.leaving[write] = 0;
        pack.list[write] = at + k;
        --write;
    }
    return __builtin_popcountll(escaped);
}

// Writes the final state of the points at `at` + the set bits of `leaving` into the grid (an
// escaped point with its flag, a settled one with its cycle), so that the compaction after the
// pass only has to drop them; adds their positions to `positions` where given. Returns how many
// settled.
template <class F>
inline __attribute__((always_inline)) int WriteBackLeaving(const PointPack& pack, int at, std::uint64_t leaving,
                                                           std::uint32_t passesAfter,
                                                           std::vector<std::int32_t>* positions) {
    int settled = 0;
    for (; leaving != 0; leaving &= leaving - 1) {
        const int p = at + __builtin_ctzll(leaving);
        const std::size_t index = static_cast<std::size_t>(pack.list[p]);
        pack.gridZRe[index] = pack.zRe[p];
        pack.gridZIm[index] = pack.zIm[p];
        if (pack.leaving[p] & PointPack::kSettles) {
            pack.gridCount[index] = pack.count[p];
            pack.gridCycleLength[index] =
                settling::CycleLength(pack.zRe[p], pack.zIm[p], pack.cRe[p], pack.cIm[p],
                                      [](double& re, double& im, double cRe, double cIm) { F::Step(re, im, cRe, cIm); });
            pack.gridSettledAt[index] = passesAfter;
            ++settled;
        } else {
            pack.gridCount[index] = pack.count[p] | 0x80000000u;
        }
        if (positions != nullptr) positions->push_back(p);
    }
    return settled;
}

// Advances list positions begin..end and writes the points that leave back; returns how many
// left (report.settled of them settled). The blocks are split over the workers in contiguous
// parts. Blocks start on whole vectors: the positions before `begin` in the first block and
// past `end` in the last are computed too (they are inactive or padding) but never written
// back or moved.
// When compacting, each worker runs through its part from the top and moves the survivors of
// every block, while the block is still in cache, against the part's end; otherwise each
// worker lists the positions of its part's leavers.
template <class F, int W, int U, bool kCheck>
inline int AdvanceRangeChecking(PointPack pack, int begin, int end, const PassPlan& plan, PassReport& report) {
    constexpr int kBlock = W * U;
    const PassKind kind = plan.kind;
    const int start = begin - begin % W;
    const int blocks = (end - start + kBlock - 1) / kBlock;
    // One worker's part: its blocks, and what it leaves in the report.
    auto runPart = [&](int worker, int workers, int& left, int& settled) {
        const int firstBlock = static_cast<int>(static_cast<std::int64_t>(blocks) * worker / workers);
        const int endBlock = static_cast<int>(static_cast<std::int64_t>(blocks) * (worker + 1) / workers);
        std::vector<std::int32_t>& leftAt = report.leftAt[static_cast<std::size_t>(worker)];
        leftAt.clear();
        if (kind == PassKind::kListEscapes) {
            for (int block = firstBlock; block < endBlock; ++block) {
                const int at = start + block * kBlock;
                AdvanceBlock<F, W, U, kCheck>(pack, at);
                const std::uint64_t leaving =
                    EscapeBits(pack.leaving + at, kBlock) & PositionsInRange<kBlock>(at, begin, end);
                left += __builtin_popcountll(leaving);
                settled += WriteBackLeaving<F>(pack, at, leaving, plan.passesAfter, &leftAt);
            }
            return;
        }
        const int partEnd = std::min(end, start + endBlock * kBlock);
        int write = partEnd - 1;
        for (int block = endBlock - 1; block >= firstBlock; --block) {
            const int at = start + block * kBlock;
            if (kind == PassKind::kFreshField) {
                left += AdvanceFreshBlock<F, W, U>(pack, at, end, write);
                continue;
            }
            AdvanceBlock<F, W, U, kCheck>(pack, at);
            const std::uint64_t inRange = PositionsInRange<kBlock>(at, begin, end);
            const std::uint64_t leaving = EscapeBits(pack.leaving + at, kBlock) & inRange;
            left += __builtin_popcountll(leaving);
            settled += WriteBackLeaving<F>(pack, at, leaving, plan.passesAfter, nullptr);
            for (std::uint64_t survivors = inRange & ~leaving; survivors != 0;) {
                const int highest = 63 - __builtin_clzll(survivors);
                survivors ^= std::uint64_t{1} << highest;
                if (write != at + highest) pack.Move(at + highest, write);
                --write;
            }
        }
        report.partEnd[static_cast<std::size_t>(worker)] = partEnd;
        report.survivors[static_cast<std::size_t>(worker)] = partEnd - 1 - write;
    };
    auto sizeReport = [&report](int workers) {
        report.partEnd.assign(static_cast<std::size_t>(workers), 0);
        report.survivors.assign(static_cast<std::size_t>(workers), 0);
        report.leftAt.resize(static_cast<std::size_t>(workers));
    };
    int left = 0, settled = 0;
    if (blocks > 64) {
#pragma omp parallel reduction(+ : left, settled)
        {
#pragma omp single
            sizeReport(omp_get_num_threads());
            runPart(omp_get_thread_num(), omp_get_num_threads(), left, settled);
        }
    } else {
        // Small passes are not worth waking the workers, nor even entering a parallel region
        // (whose barriers cost system calls).
        sizeReport(1);
        runPart(0, 1, left, settled);
    }
    report.settled = settled;
    return left;
}

// The pass with or without the cycle check (a fresh field's first pass never checks).
template <class F, int W, int U>
int AdvanceRange(PointPack pack, int begin, int end, const PassPlan& plan, PassReport& report) {
    if (plan.checkCycles && plan.kind != PassKind::kFreshField) {
        return AdvanceRangeChecking<F, W, U, true>(pack, begin, end, plan, report);
    }
    return AdvanceRangeChecking<F, W, U, false>(pack, begin, end, plan, report);
}

// The pass of formula `formula` with W lanes and U vectors in flight.
template <int W, int U>
PackPassFunction PassFor(Formula formula) {
    return WithFormula(formula, [](auto chosen) -> PackPassFunction { return AdvanceRange<decltype(chosen), W, U>; });
}

}  // namespace
}  // namespace pack_step
