// The batched deep pass: every active point gains one pass in its count and advances six steps
// of DeepStep.h with the field's formula, then the escape test (|z|^2 >= 4, or not a number), as
// the direct pass does; or so many passes in a row, every step taken.
// The points are read and written through the active list (their arrays indexed like the grid),
// or, in the single passes of a parameter plane, along it in the working copy (DeepWorkingCopy,
// `packed`), whole vectors at a time; the counts stay in the grid. The points that escaped get
// their flag in the grid's count and a leave flag by list position with their z, and the caller
// drops them from the list. A parameter plane's differences run in vectors of W
// points (compiled once per instruction set, DeepPass_*.cpp), which stay in registers over all
// the passes of a call. Doubles run as they are (LaneGroup); below the doubles' range each point
// is held as doubles with an exponent of its own (ScaledLanes.h). A Julia set's differences move
// one point at a time. Either splits the list over the workers where it is long enough to pay.
#pragma once

#include "DeepPoints.h"
#include "DeepStep.h"
#include "FloatExp.h"
#include "formulas/FormulaMath.h"
#include "formulas/Formulas.h"

#include <immintrin.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

struct DeepPassArgs {
    const std::int32_t* list;
    // The points' differences and indices: by grid index, or where `packed` by list position (the
    // working copy, DeepPoints.h).
    double* dcRe;
    double* dcIm;
    double* dzRe;
    double* dzIm;
    std::uint32_t* index;
    std::uint32_t* counts;  // the grid's
    // By list position: set for the points that escaped, with their z.
    std::uint8_t* leaving;
    double* leavingZRe;
    double* leavingZIm;
    // The reference's values as doubles, and as FloatExp (pairs null where it keeps none).
    deep_step::Orbits<double> reference;
    deep_step::Orbits<FloatExp> extendedReference;
    int steps;
    // For passes many at once: how many, and the linear maps that carry points over them.
    std::uint32_t passes;
    const JumpTables* jumps;
    // Where the reference ends on a loop, the points' tracks round it (else null), and where a
    // point that settles is recorded: the loop's length, and the field's passes then.
    LoopTrackArray* loops;
    std::uint64_t* settledLengths;
    std::uint32_t* settledAt;
    std::uint32_t loopLength;
    std::uint32_t passesBefore;  // the field's passes before these
    // By list position, where the call runs in stages (else null): the passes each point runs here,
    // in place of `passes`, and those it ran earlier in the call.
    const std::uint32_t* passesOf = nullptr;
    const std::uint32_t* ranBefore = nullptr;
    // Passes many at once over maps: after how many single steps in a row a point stops early
    // (0: never), and where the passes it still owes then go, by list position (0 for the others).
    std::uint32_t parkAfter = 0;
    std::uint32_t* owed = nullptr;
    // Below the doubles' range: the points' differences (in place of the double arrays, or where
    // `packed` beside them: the working copy then holds w and c in their arrays, and the points'
    // exponents here).
    DeepPointArrays<FloatExp>* extended = nullptr;
    std::int64_t* exponents = nullptr;
    bool packed = false;  // the arrays above are the working copy (DeepWorkingCopy)

    std::uint32_t PassesOf(int p) const { return passesOf ? passesOf[p] : passes; }
    std::uint32_t RanBefore(int p) const { return ranBefore ? ranBefore[p] : 0; }
};

// What a vector pass over part of the list did: how many of its points escaped, the most passes
// one of those ran in the call (earlier stages included), and the passes all its points ran here.
struct DeepLanesRun {
    int escaped = 0;
    std::uint32_t longest = 0;
    std::uint64_t pointPasses = 0;
};

// Advances list positions begin..end of a parameter plane's field by args.passes passes (or each
// point's args.passesOf) with W lanes, every step taken (no linear maps, no loop tracks); a point
// that escapes stops at the end of the pass in which it did. One per formula, instruction set and
// kind of difference: doubles, or (`extended`) FloatExp ones, args.extended.
using DeepPassFunction = DeepLanesRun (*)(const DeepPassArgs& args, int begin, int end);
DeepPassFunction DeepPassAvx512(Formula formula, bool extended);
DeepPassFunction DeepPassAvx2(Formula formula, bool extended);
DeepPassFunction DeepPassSse2(Formula formula, bool extended);
// The variant of the widest instruction set this processor runs (or the one chosen for tests).
DeepPassFunction ChosenDeepPass(Formula formula, bool extended);

namespace deep_pass {
// Internal to each file that includes it: the instruction-set files compile it with their own
// flags, and no copy of it may stand in for another.
namespace {

// Lists longer than this many points are split over the workers.
constexpr int kParallelPoints = 4096;

// Finishes the passes of the point at list position p, `passes` of them, with final z and their
// outcome (its difference and index already stored): its count, its leave flag, and where it
// escaped its flag and its z, where it settled its record (a point that stopped early is live).
// Returns 1 where it leaves the list.
inline int Finish(const DeepPassArgs& args, int p, std::uint32_t passes, double zRe, double zIm,
                  deep_step::Outcome outcome) {
    const std::size_t i = static_cast<std::size_t>(args.list[p]);
    std::uint32_t count = args.counts[i] + passes;
    std::uint8_t leaves = 0;
    if (outcome == deep_step::Outcome::kEscaped) {
        count |= 0x80000000u;
        args.leavingZRe[p] = zRe;
        args.leavingZIm[p] = zIm;
        leaves = 1;
    } else if (outcome == deep_step::Outcome::kSettled) {
        args.settledLengths[i] = args.loopLength;
        args.settledAt[i] = args.passesBefore + args.RanBefore(p) + passes;
        leaves = 2;
    }
    args.counts[i] = count;
    args.leaving[p] = leaves;
    return leaves != 0 ? 1 : 0;
}

template <int W>
struct Lanes {
    typedef double Real __attribute__((vector_size(W * 8)));
    typedef std::int64_t Bits __attribute__((vector_size(W * 8)));
    typedef std::uint32_t Indices __attribute__((vector_size(W * 4)));

    // x in every lane, read straight into the vector: x - 0 is x for every x, and so no operation
    // (0 + x is not: 0 + -0 is +0, and the compiler adds).
    static inline __attribute__((always_inline)) Real Splat(double x) { return x - Real{}; }
};

// The lanes of a mask (lanes all ones or all zeros) as bits, lane l at bit l: in one instruction
// where the instruction set has it (every step of the deep pass asks), else lane by lane. The
// eight lanes of AVX-512 take a test into a mask register: GCC 12 with -fsanitize=undefined
// compiles the lane-by-lane loop over them wrongly (every lane reads as clear), so the sanitized
// build missed rebases and stepped past the reference's end.
template <int W>
inline __attribute__((always_inline)) unsigned LaneBits(const typename Lanes<W>::Bits& mask) {
#if defined(__AVX__)
    if constexpr (W == 4) return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<__m256d>(mask)));
#endif
#if defined(__AVX512F__)
    if constexpr (W == 8) {
        const __m512i lanes = reinterpret_cast<__m512i>(mask);
        return static_cast<unsigned>(_mm512_test_epi64_mask(lanes, lanes));
    }
#endif
    if constexpr (W == 2) return static_cast<unsigned>(_mm_movemask_pd(reinterpret_cast<__m128d>(mask)));
    unsigned bits = 0;
    for (int l = 0; l < W; ++l) bits |= (mask[l] != 0 ? 1u : 0u) << l;
    return bits;
}
template <int W>
inline __attribute__((always_inline)) bool AnyLane(const typename Lanes<W>::Bits& mask) {
    return LaneBits<W>(mask) != 0;
}
// The lanes where a < b (false where either is not a number), as bits: compared straight into a
// mask where the instruction set has one, without making a vector of the comparison first.
template <int W>
inline __attribute__((always_inline)) unsigned LessBits(const typename Lanes<W>::Real& a,
                                                        const typename Lanes<W>::Real& b) {
#if defined(__AVX512F__)
    if constexpr (W == 8) {
        return static_cast<unsigned>(
            _mm512_cmp_pd_mask(reinterpret_cast<__m512d>(a), reinterpret_cast<__m512d>(b), _CMP_LT_OQ));
    }
#endif
#if defined(__AVX__)
    if constexpr (W == 4) {
        return static_cast<unsigned>(
            _mm256_movemask_pd(_mm256_cmp_pd(reinterpret_cast<__m256d>(a), reinterpret_cast<__m256d>(b), _CMP_LT_OQ)));
    }
#endif
    if constexpr (W == 2) {
        return static_cast<unsigned>(_mm_movemask_pd(_mm_cmplt_pd(reinterpret_cast<__m128d>(a), reinterpret_cast<__m128d>(b))));
    }
    return LaneBits<W>(reinterpret_cast<typename Lanes<W>::Bits>(a < b));
}

// The reference's end as lanes: its last index, where a lane there continues, and whether it
// restarts from the reference's start (all ones) or keeps its difference (zeros).
template <int W>
struct ReferenceEnds {
    using Bits = typename Lanes<W>::Bits;
    Bits last, loopStart, restart;
    explicit ReferenceEnds(const DeepPassArgs& args)
        : last(Bits{} + static_cast<std::int64_t>(args.reference.start.last)),
          loopStart(Bits{} + static_cast<std::int64_t>(args.reference.start.loopStart)),
          restart(Bits{} + (args.reference.start.keepsDifference ? std::int64_t{0} : std::int64_t{-1})) {}
};

// What every kind of lane group keeps alike: W points' places in the grid (`lanes` of them points
// of the list, the others repeating one and never written), their indices into the reference,
// its values there, and their z after the last step. Where every lane is at the same index of the
// reference (`uniform`, as points that started together are until one of them rebases on its
// own), the reference's value is loaded once for all lanes instead of lane by lane.
template <int W>
struct LanesAlongReference {
    static constexpr int kLanes = W;
    using Real = typename Lanes<W>::Real;
    using Bits = typename Lanes<W>::Bits;
    Real referenceRe, referenceIm, zRe, zIm;
    Bits n;
    std::size_t point[W];
    int lanes;
    bool uniform;
    // Whether the group has a pass of steps for lanes that share an index (UniformSteps), and a
    // store of all its lanes at once (StoreLive).
    static constexpr bool kStepsUniformly = false;
    static constexpr bool kStoresWhole = false;

    // Takes the points at list positions at..end-1 (up to W) and their indices (`point` holds
    // where each lane's values are: its grid index, or in the working copy its list position).
    void TakePoints(const DeepPassArgs& args, int at, int end) {
        lanes = end - at < W ? (end - at > 0 ? end - at : 0) : W;
        zRe = zIm = Real{};
        if (Packed(args)) {
            for (int l = 0; l < W; ++l) point[l] = static_cast<std::size_t>(at + l);
            n = LoadIndices(args.index + at);
            return;
        }
        for (int l = 0; l < W; ++l) {
            const int position = l < lanes ? at + l : end - 1;
            point[l] = static_cast<std::size_t>(args.packed ? position : args.list[position]);
        }
        for (int l = 0; l < W; ++l) n[l] = args.index[point[l]];
    }
    // Whether the lanes are W consecutive positions of the working copy.
    bool Packed(const DeepPassArgs& args) const { return args.packed && lanes == W; }
    // W doubles from `from` as a vector, and back (unaligned).
    static inline __attribute__((always_inline)) Real LoadVector(const double* from) {
        Real values;
        std::memcpy(&values, from, sizeof values);
        return values;
    }
    static inline __attribute__((always_inline)) void StoreVector(double* to, const Real& values) {
        std::memcpy(to, &values, sizeof values);
    }
    // W indices from `from` as lanes, and back (unaligned): one load and a widening, where a lane
    // at a time reached the vector through memory, W narrow stores that the wide load of the
    // first comparison waited for (the processor forwards no store to a wider load).
    static inline __attribute__((always_inline)) Bits LoadIndices(const std::uint32_t* from) {
        typename Lanes<W>::Indices narrow;
        std::memcpy(&narrow, from, sizeof narrow);
        return __builtin_convertvector(narrow, Bits);
    }
    static inline __attribute__((always_inline)) void StoreIndices(std::uint32_t* to, const Bits& indices) {
        const typename Lanes<W>::Indices narrow = __builtin_convertvector(indices, typename Lanes<W>::Indices);
        std::memcpy(to, &narrow, sizeof narrow);
    }
    // Of W lanes of the working copy from list position `at`, all live after `passes` passes and
    // their differences stored: their indices, counts and leave flags (as Finish does each).
    inline __attribute__((always_inline)) void FinishLive(const DeepPassArgs& args, int at,
                                                          std::uint32_t passes) const {
        StoreIndices(args.index + at, n);
        for (int l = 0; l < W; ++l) args.counts[static_cast<std::size_t>(args.list[at + l])] += passes;
        std::memset(args.leaving + at, 0, W);
    }
    // The reference's values at the lanes' indices; notes whether the indices are all one.
    void FetchReference(const DeepPassArgs& args) {
        uniform = LaneBits<W>(n == (Bits{} + n[0])) == (1u << W) - 1;
        LoadReference(args.reference.start.pairs);
    }
    // The reference's values at the lanes' indices, once for all lanes where they are `uniform`.
    inline __attribute__((always_inline)) void LoadReference(const double* pairs) {
        if (uniform) {
            referenceRe = Lanes<W>::Splat(pairs[2 * n[0]]);
            referenceIm = Lanes<W>::Splat(pairs[2 * n[0] + 1]);
            return;
        }
        for (int l = 0; l < W; ++l) {
            referenceRe[l] = pairs[2 * n[l]];
            referenceIm[l] = pairs[2 * n[l] + 1];
        }
    }
    // The lanes at the reference's last value (`atLast`) continue from the loop's start, or from
    // the reference's start where the end keeps no difference (ends.restart all ones).
    inline __attribute__((always_inline)) void FollowEnds(const Bits& atLast, const ReferenceEnds<W>& ends) {
        n = (ends.loopStart & atLast) | (n & ~atLast);
        n &= ~(atLast & ends.restart);
    }
    // The lanes whose z lies outside the escape circle's inner window, as bits (see LaneBits).
    unsigned MayHaveEscaped() const {
        const Real norm = zRe * zRe + zIm * zIm;
        return LaneBits<W>(reinterpret_cast<Bits>(!(norm < 4.0 - deep_step::kCircleWindow)));
    }
};

// W points of a parameter plane's list in vectors, with double differences, stepping with
// formula F.
template <class F, int W>
struct LaneGroup : LanesAlongReference<W> {
    using Along = LanesAlongReference<W>;
    using typename Along::Bits;
    using typename Along::Real;
    using Along::FetchReference;
    using Along::LoadReference;
    using Along::n;
    using Along::point;
    using Along::referenceIm;
    using Along::referenceRe;
    using Along::zIm;
    using Along::zRe;
    Real dzRe, dzIm, dcRe, dcIm;

    void Load(const DeepPassArgs& args, int at, int end) {
        this->TakePoints(args, at, end);
        if (this->Packed(args)) {
            dzRe = this->LoadVector(args.dzRe + at);
            dzIm = this->LoadVector(args.dzIm + at);
            dcRe = this->LoadVector(args.dcRe + at);
            dcIm = this->LoadVector(args.dcIm + at);
            FetchReference(args);
            return;
        }
        for (int l = 0; l < W; ++l) {
            dzRe[l] = args.dzRe[point[l]];
            dzIm[l] = args.dzIm[point[l]];
            dcRe[l] = args.dcRe[point[l]];
            dcIm[l] = args.dcIm[point[l]];
        }
        FetchReference(args);
    }
    // Whether the lanes' z = Z + next lie closer to 0 than their `next`, |Z + next| < |next|, as
    // Re(conj(Z) next) < -|Z|^2 / 2 with the reference's bound at Z: three operations a group
    // against the seven of both norms, and z itself is formed only where a lane rebases and at a
    // pass's end. Every path of the vector passes asks it in this one form, so that every vector
    // width takes the same steps.
    static inline __attribute__((always_inline)) Real RebaseSide(const Real& zRe, const Real& zIm, const Real& nextRe,
                                                                 const Real& nextIm) {
        return zRe * nextRe + zIm * nextIm;
    }
    // The reference's rebase bounds at the lanes' indices.
    inline __attribute__((always_inline)) Real RebaseBounds(const double* bounds) const {
        if (this->uniform) return Lanes<W>::Splat(bounds[n[0]]);
        Real lanes;
        for (int l = 0; l < W; ++l) lanes[l] = bounds[n[l]];
        return lanes;
    }
    // One step of every lane, rebasing the lanes that need it.
    inline __attribute__((always_inline)) void Step(const DeepPassArgs& args, const ReferenceEnds<W>& ends) {
        Real nextRe, nextIm;
        F::PerturbedStep(referenceRe, referenceIm, dzRe, dzIm, dcRe, dcIm, nextRe, nextIm);
        n += 1;
        LoadReference(args.reference.start.pairs);
        const Bits closer = reinterpret_cast<Bits>(RebaseSide(referenceRe, referenceIm, nextRe, nextIm) <
                                                   RebaseBounds(args.reference.start.rebaseBounds));
        const Bits atLast = n == ends.last;
        if (__builtin_expect(!AnyLane<W>(closer | atLast), 1)) {
            dzRe = nextRe;
            dzIm = nextIm;
            return;
        }
        // A lane that rebases, or restarts at the reference's end, takes its whole z.
        const Bits rebase = closer | (atLast & ends.restart);
        dzRe = formula_math::Select(rebase, referenceRe + nextRe, nextRe);
        dzIm = formula_math::Select(rebase, referenceIm + nextIm, nextIm);
        this->FollowEnds(atLast, ends);
        n &= ~closer;
        FetchReference(args);  // Z_0 = 0 for the lanes that rebased
    }
    static constexpr bool kStepsUniformly = true;
    static constexpr bool kStoresWhole = true;
    // Steps U groups up to `steps` steps together where each group's lanes share an index (the
    // most of the steps), short of the reference's last value, which Step follows: the index is
    // then one number a group, the reference's value is read once for all its lanes, and the state
    // stays in registers. A group whose lanes all rebase in one step goes on so; the steps stop
    // after one in which some lanes of a group rebased and others did not, with every group as
    // Step leaves it. Returns the steps taken: 0 where a group does not qualify or is one step
    // from the last value.
    template <int U>
    static int UniformSteps(LaneGroup (&groups)[U], const DeepPassArgs& args, int steps) {
        const double* pairs = args.reference.start.pairs;
        std::uint32_t at[U];
        for (int u = 0; u < U; ++u) {
            if (!groups[u].uniform) return 0;
            at[u] = static_cast<std::uint32_t>(groups[u].n[0]);
            // Never onto the last value: at most last - 1 - at steps (`last` lies past every index
            // where the orbit has not ended).
            const std::uint32_t last = args.reference.start.last;
            const std::uint32_t beforeLast = last > at[u] ? last - at[u] - 1 : 0;
            if (beforeLast < static_cast<std::uint32_t>(steps)) steps = static_cast<int>(beforeLast);
        }
        if (steps <= 0) return 0;
        const double* bounds = args.reference.start.rebaseBounds;
        Real dzRe[U], dzIm[U], dcRe[U], dcIm[U], nextRe[U], nextIm[U];
        for (int u = 0; u < U; ++u) {
            dzRe[u] = groups[u].dzRe, dzIm[u] = groups[u].dzIm;
            dcRe[u] = groups[u].dcRe, dcIm[u] = groups[u].dcIm;
        }
        int step = 0;
        bool split = false;  // some lanes of a group rebased and others did not
        Bits closer[U];      // after a step in which lanes rebased: those that did
        for (;;) {
            unsigned rebasing = 0;
            while (step < steps) {
#pragma GCC unroll 4
                for (int u = 0; u < U; ++u) {
                    const double* z = pairs + 2 * at[u];
                    F::PerturbedStep(Lanes<W>::Splat(z[0]), Lanes<W>::Splat(z[1]), dzRe[u], dzIm[u], dcRe[u], dcIm[u],
                                     nextRe[u], nextIm[u]);
                    at[u] += 1;
                    const double* next = pairs + 2 * at[u];
                    const Real side =
                        RebaseSide(Lanes<W>::Splat(next[0]), Lanes<W>::Splat(next[1]), nextRe[u], nextIm[u]);
                    rebasing |= LessBits<W>(side, Lanes<W>::Splat(bounds[at[u]]));
                }
                ++step;
                if (__builtin_expect(rebasing != 0, 0)) break;
                for (int u = 0; u < U; ++u) dzRe[u] = nextRe[u], dzIm[u] = nextIm[u];
            }
            if (rebasing == 0) break;
            // A group whose lanes all rebase goes on together from the orbit's start, each lane's
            // whole z its difference (as Step leaves them); one whose lanes part stops the steps.
            for (int u = 0; u < U; ++u) {
                const double* z = pairs + 2 * at[u];
                const Real side = RebaseSide(Lanes<W>::Splat(z[0]), Lanes<W>::Splat(z[1]), nextRe[u], nextIm[u]);
                closer[u] = reinterpret_cast<Bits>(side < Lanes<W>::Splat(bounds[at[u]]));
                const unsigned lanes = LaneBits<W>(closer[u]);
                split = split || (lanes != 0 && lanes != (1u << W) - 1);
            }
            if (split) break;
            for (int u = 0; u < U; ++u) {
                const double* z = pairs + 2 * at[u];
                dzRe[u] = formula_math::Select(closer[u], Lanes<W>::Splat(z[0]) + nextRe[u], nextRe[u]);
                dzIm[u] = formula_math::Select(closer[u], Lanes<W>::Splat(z[1]) + nextIm[u], nextIm[u]);
                if (closer[u][0] != 0) at[u] = 0;
            }
        }
        for (int u = 0; u < U; ++u) {
            LaneGroup& group = groups[u];
            group.n = Bits{} + static_cast<std::int64_t>(at[u]);
            group.referenceRe = Lanes<W>::Splat(pairs[2 * at[u]]);
            group.referenceIm = Lanes<W>::Splat(pairs[2 * at[u] + 1]);
            if (!split) {
                group.dzRe = dzRe[u], group.dzIm = dzIm[u];
                continue;
            }
            // As Step does it: the lanes that rebase take their whole z (Z_0 = 0 for them).
            group.dzRe = formula_math::Select(closer[u], group.referenceRe + nextRe[u], nextRe[u]);
            group.dzIm = formula_math::Select(closer[u], group.referenceIm + nextIm[u], nextIm[u]);
            group.n &= ~closer[u];
            group.FetchReference(args);
        }
        return step;
    }
    // At a pass's end: the lanes' z, from the reference's value at their index and their
    // difference (a lane that rebased in the last step is at Z_0 = 0 with its whole z).
    void EndPass(const DeepPassArgs&) {
        zRe = referenceRe + dzRe;
        zIm = referenceIm + dzIm;
    }
    // Whether lane l's point escaped at the end of the pass just run.
    bool Escaped(const DeepPassArgs& args, int l) const {
        return deep_step::Escaped<false>(zRe[l], zIm[l], args.reference, static_cast<std::uint32_t>(n[l]), dzRe[l],
                                         dzIm[l]);
    }
    // Writes lane l back, its point at list position `at`, and finishes its `passes`.
    void StoreLane(const DeepPassArgs& args, int at, int l, std::uint32_t passes, bool escaped) const {
        args.dzRe[point[l]] = dzRe[l];
        args.dzIm[point[l]] = dzIm[l];
        args.index[point[l]] = static_cast<std::uint32_t>(n[l]);
        Finish(args, at, passes, zRe[l], zIm[l], escaped ? deep_step::Outcome::kEscaped : deep_step::Outcome::kLive);
    }
    // Writes every lane back at once where they are W points of the working copy from list
    // position `at`, all live after `passes` passes (as StoreLane does each). Returns false, and
    // writes nothing, where they are not.
    bool StoreLive(const DeepPassArgs& args, int at, std::uint32_t passes) const {
        if (!this->Packed(args)) return false;
        this->StoreVector(args.dzRe + at, dzRe);
        this->StoreVector(args.dzIm + at, dzIm);
        this->FinishLive(args, at, passes);
        return true;
    }
    // A lane whose point has left goes on as the reference itself (no difference, no offset), so
    // that it neither grows without bound nor rebases and splits the group's index; nothing of it
    // is written.
    void Retire(int l) {
        dzRe[l] = dzIm[l] = 0;
        dcRe[l] = dcIm[l] = 0;
    }
};

// U groups of W points from list position `at` (those at or past `end` are left alone), their
// steps interleaved so that the groups' chains of operations overlap, for their passes.
template <class Group, int U>
inline DeepLanesRun AdvanceLanes(const DeepPassArgs& args, int at, int end) {
    constexpr int W = Group::kLanes;
    Group groups[U];
    unsigned running[U];  // the lanes still running, as bits (every point runs a pass at least)
    // The fewest passes a running lane of the group runs: before that pass's end none is done.
    std::uint32_t due[U];
    bool anyRunning = false;
    // The fewest passes of the running lanes `lanes` of the group from list position `first`.
    auto fewestPasses = [&args](int first, unsigned lanes) {
        if (!args.passesOf) return lanes != 0 ? args.passes : ~std::uint32_t{0};  // every point runs them all
        std::uint32_t fewest = ~std::uint32_t{0};
        for (; lanes != 0; lanes &= lanes - 1) fewest = std::min(fewest, args.PassesOf(first + __builtin_ctz(lanes)));
        return fewest;
    };
    for (int u = 0; u < U; ++u) {
        groups[u].Load(args, at + u * W, end);
        running[u] = (1u << groups[u].lanes) - 1;
        due[u] = fewestPasses(at + u * W, running[u]);
        for (int l = groups[u].lanes; l < W; ++l) groups[u].Retire(l);  // repeats of a point
        anyRunning = anyRunning || running[u] != 0;
    }
    const ReferenceEnds<W> ends(args);
    DeepLanesRun run;
    for (std::uint32_t pass = 1; anyRunning; ++pass) {
        for (int step = 0; step < args.steps;) {
            if constexpr (Group::kStepsUniformly) {
                const int taken = Group::UniformSteps(groups, args, args.steps - step);
                step += taken;
                if (taken > 0) continue;
            }
            // Lanes at different indices, or a step onto the reference's last value.
#pragma GCC unroll 4
            for (int u = 0; u < U; ++u) groups[u].Step(args, ends);
            ++step;
        }
        anyRunning = false;
        for (int u = 0; u < U; ++u) {
            const int first = at + u * W;
            groups[u].EndPass(args);
            for (unsigned outside = groups[u].MayHaveEscaped() & running[u]; outside != 0; outside &= outside - 1) {
                const int l = __builtin_ctz(outside);
                if (!groups[u].Escaped(args, l)) continue;
                groups[u].StoreLane(args, first + l, l, pass, true);
                groups[u].Retire(l);
                running[u] &= ~(1u << l);
                run.escaped += 1;
                run.longest = std::max(run.longest, args.RanBefore(first + l) + pass);
                run.pointPasses += pass;
            }
            // The lanes whose passes are all run.
            if (pass < due[u]) {
                anyRunning = anyRunning || running[u] != 0;
                continue;
            }
            if constexpr (Group::kStoresWhole) {
                if (running[u] == (1u << W) - 1 && due[u] == pass && !args.passesOf &&
                    groups[u].StoreLive(args, first, pass)) {
                    running[u] = 0;
                    run.pointPasses += std::uint64_t{pass} * W;
                    continue;
                }
            }
            for (unsigned left = running[u]; left != 0; left &= left - 1) {
                const int l = __builtin_ctz(left);
                if (args.PassesOf(first + l) > pass) continue;
                groups[u].StoreLane(args, first + l, l, pass, false);
                groups[u].Retire(l);
                running[u] &= ~(1u << l);
                run.pointPasses += pass;
            }
            due[u] = fewestPasses(first, running[u]);
            anyRunning = anyRunning || running[u] != 0;
        }
    }
    return run;
}

// The passes over list positions begin..end, two groups of points at a time.
template <class Group>
DeepLanesRun LanesRange(const DeepPassArgs& args, int begin, int end) {
    constexpr int kGroups = 2, W = Group::kLanes;
    const int blocks = (end - begin + kGroups * W - 1) / (kGroups * W);
    // Adds a block's figures to the totals given: inside a parallel loop, the worker's own.
    auto advance = [&args, begin, end](int block, int& escaped, std::uint32_t& longest, std::uint64_t& pointPasses) {
        const DeepLanesRun run = AdvanceLanes<Group, kGroups>(args, begin + block * kGroups * W, end);
        escaped += run.escaped;
        longest = std::max(longest, run.longest);
        pointPasses += run.pointPasses;
    };
    int escaped = 0;
    std::uint32_t longest = 0;
    std::uint64_t pointPasses = 0;
    if (static_cast<std::int64_t>(end - begin) * args.passes <= kParallelPoints) {
        // Short lists are not worth waking the workers (nor entering a parallel region at all).
        for (int block = 0; block < blocks; ++block) advance(block, escaped, longest, pointPasses);
    } else if (args.passes == 1) {
#pragma omp parallel for schedule(static) reduction(+ : escaped, pointPasses) reduction(max : longest)
        for (int block = 0; block < blocks; ++block) advance(block, escaped, longest, pointPasses);
    } else {
        // Blocks whose points all escape early end early: the workers take them as they come.
#pragma omp parallel for schedule(dynamic, 16) reduction(+ : escaped, pointPasses) reduction(max : longest)
        for (int block = 0; block < blocks; ++block) advance(block, escaped, longest, pointPasses);
    }
    return {escaped, longest, pointPasses};
}

// The pass of formula `formula` with groups of W lanes of that kind.
template <template <class, int> class Group, int W>
DeepPassFunction GroupPassFor(Formula formula) {
    return WithFormula(formula, [](auto chosen) -> DeepPassFunction { return LanesRange<Group<decltype(chosen), W>>; });
}

}  // namespace
}  // namespace deep_pass
