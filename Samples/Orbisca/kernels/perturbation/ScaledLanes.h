// The vector pass below the doubles' range. Each point's difference is held as doubles in units
// of 2^s, s the point's own: w = dz / 2^s and c = dc / 2^s, the larger of |w.re| + |w.im| and
// |c.re| + |c.im| kept within [2^-64, 2^64] (a pass that takes it out gives the point a new s).
// A step is the formula's step in those units (ScaledPerturbedStep), with dz = w 2^s itself
// rounded to a double (0 where it lies below 2^-880), so it costs what a double step costs. It is
// exact, as a FloatExp step is, where the point steps
// - from a dz of |re| + |im| >= 2^-400: every term of the step is then a normal double, and c,
//   kept down to 2^-1022 of the larger, lies below the rounding of dz^2 or 2Z dz;
// - or at a Z where the formula's ScaledStepHolds: the reference lies away from 0, so that a dz
//   rounded to nothing lies below the rounding of 2Z;
// - or, where both Z and dz lie below 2^-400, from a w of at most 2^330 c: the step then gives c,
//   and what it adds to c (at most 2^-397 |w|, whatever Z's double lost) lies below c's rounding.
// The rebase test |Z + dz'| < |dz'| is the doubles' where |Z| or |dz'| is at least 2^-400 (their
// squares are then normal, or |Z + dz'| plainly the larger); where both lie below, it is taken in
// units of 2^s with Z from the reference's FloatExp values.
// A lane that rebases, reaches a last value of the reference that keeps no difference, or steps
// where none of that holds takes that step in FloatExp (DeepStep.h's Advance) instead, on its
// own; so does the escape test near the circle. The pass runs on the working copy (`packed`,
// DeepWorkingCopy), which keeps the points in their units from call to call; their dc is read
// from the grid's FloatExp values only where a lane takes new units.
#pragma once

#include "DeepPass.h"
#include "ScaledUnits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace deep_pass {
namespace {

template <class F, int W>
struct ScaledLaneGroup : LanesAlongReference<W> {
    using Along = LanesAlongReference<W>;
    using typename Along::Bits;
    using typename Along::Real;
    using Along::n;
    using Along::point;
    using Along::referenceIm;
    using Along::referenceRe;
    using Along::uniform;
    using Along::zIm;
    using Along::zRe;
    // Below this |re| + |im| a difference is not a normal double in every term of a step.
    static constexpr double kPlainAbove = 0x1p-400;

    Real wRe, wIm, cRe, cIm;
    Real scale, inverseScale;  // 2^s (0 where w 2^s may leave the normal doubles), 2^-s (or infinite)
    Bits s;
    unsigned live;  // lanes whose points are still running, as bits
    // The lanes share an index, at which the reference lies where every lane's step holds
    // (ScaledStepHolds) and no lane lands near 0 (|Z| >= 2^-400).
    bool awayFromZero;

    void Load(const DeepPassArgs& args, int at, int end) {
        this->TakePoints(args, at, end);
        live = (1u << this->lanes) - 1;
        if (this->Packed(args)) {
            wRe = this->LoadVector(args.dzRe + at), wIm = this->LoadVector(args.dzIm + at);
            cRe = this->LoadVector(args.dcRe + at), cIm = this->LoadVector(args.dcIm + at);
            std::memcpy(&s, args.exponents + at, sizeof s);
            for (int l = 0; l < W; ++l) SetScales(l);
        } else {
            for (int l = 0; l < W; ++l) {
                wRe[l] = args.dzRe[point[l]], wIm[l] = args.dzIm[point[l]];
                cRe[l] = args.dcRe[point[l]], cIm[l] = args.dcIm[point[l]];
                s[l] = args.exponents[point[l]];
                SetScales(l);
            }
        }
        FetchReference(args);
    }
    // Lane l's point in the grid (its dc stays there, in FloatExp).
    std::size_t GridIndex(const DeepPassArgs& args, int l) const {
        return static_cast<std::size_t>(args.list[point[l]]);
    }
    // Takes lane l's difference dz into units of 2^s, s from the larger of dz and the point's dc.
    void SetLane(const DeepPassArgs& args, int l, const FloatExp& dzRe, const FloatExp& dzIm) {
        using scaled_units::InUnits;
        const std::size_t i = GridIndex(args, l);
        const FloatExp &dcRe = args.extended->dcRe[i], &dcIm = args.extended->dcIm[i];
        const std::int64_t e = scaled_units::UnitsOf(dzRe, dzIm, dcRe, dcIm);
        s[l] = e;
        wRe[l] = InUnits(dzRe, e), wIm[l] = InUnits(dzIm, e);
        cRe[l] = InUnits(dcRe, e), cIm[l] = InUnits(dcIm, e);
        SetScales(l);
    }
    // Lane l's 2^s and 2^-s. Where s < -958, w 2^s (|w| down to 2^-64) could fall below the
    // normal doubles.
    void SetScales(int l) {
        const std::int64_t e = s[l];
        scale[l] = e < -958 ? 0.0 : PowerOfTwo(std::min<std::int64_t>(e, 1023));
        inverseScale[l] = e < -1022 ? HUGE_VAL : e > 1022 ? 0.0 : PowerOfTwo(-e);
    }
    void FetchReference(const DeepPassArgs& args) {
        Along::FetchReference(args);
        NoteAwayFromZero();
    }
    inline __attribute__((always_inline)) void LoadReference(const double* pairs) {
        Along::LoadReference(pairs);
        NoteAwayFromZero();
    }
    inline __attribute__((always_inline)) void NoteAwayFromZero() {
        const double re = referenceRe[0], im = referenceIm[0];
        awayFromZero = uniform && F::ScaledStepHolds(re, im) && std::fabs(re) + std::fabs(im) >= kPlainAbove;
    }
    // One step of every lane (see above). Where the lanes share an index and the reference lies
    // away from 0 there (the most of the steps), only the rebase test and the reference's end ask
    // anything of the lanes.
    inline __attribute__((always_inline)) void Step(const DeepPassArgs& args, const ReferenceEnds<W>& ends) {
        using formula_math::Abs;
        const Real dzRe = wRe * scale, dzIm = wIm * scale;
        Real nextRe, nextIm;
        F::ScaledPerturbedStep(referenceRe, referenceIm, wRe, wIm, dzRe, dzIm, cRe, cIm, inverseScale, nextRe, nextIm);
        Bits fails{};
        if (!awayFromZero) {
            const Real wSize = Abs(wRe) + Abs(wIm);
            const Bits holds = reinterpret_cast<Bits>(F::ScaledStepHolds(referenceRe, referenceIm)) |
                               (wSize * scale >= kPlainAbove) |
                               ((Abs(referenceRe) + Abs(referenceIm) < kPlainAbove) &
                                (wSize <= 0x1p330 * (Abs(cRe) + Abs(cIm))));
            fails = ~holds;
        }
        n += 1;
        LoadReference(args.reference.start.pairs);
        const Real nextDzRe = nextRe * scale, nextDzIm = nextIm * scale;
        zRe = referenceRe + nextDzRe;
        zIm = referenceIm + nextDzIm;
        Bits closer = zRe * zRe + zIm * zIm < nextDzRe * nextDzRe + nextDzIm * nextDzIm;
        if (!awayFromZero) {
            const Bits nearZero = (Abs(referenceRe) + Abs(referenceIm) < kPlainAbove) &
                                  (Abs(nextDzRe) + Abs(nextDzIm) < kPlainAbove);
            if (AnyLane<W>(nearZero)) closer = CloserNearZero(args, nextRe, nextIm, nearZero, closer);
        }
        const Bits atLast = n == ends.last;
        const Bits inFloatExp = closer | (atLast & ends.restart) | fails;
        if (__builtin_expect(!AnyLane<W>(inFloatExp | atLast), 1)) {
            wRe = nextRe;
            wIm = nextIm;
            return;
        }
        TakeSpecialSteps(args, ends, nextRe, nextIm, atLast, LaneBits<W>(inFloatExp) & live);
    }
    // At a pass's end: the lanes whose larger of |w| and |c| left [2^-64, 2^64] take a new s. (Within
    // a pass of six steps |w| grows by less than 2^12, far from the doubles' bounds.)
    void EndPass(const DeepPassArgs& args) {
        using formula_math::Abs;
        const Real wSize = Abs(wRe) + Abs(wIm), cSize = Abs(cRe) + Abs(cIm);
        const Real size = formula_math::Select(wSize > cSize, wSize, cSize);
        const unsigned outside = LaneBits<W>((size > 0x1p64) | ((size < 0x1p-64) & (size != 0.0))) & live;
        if (__builtin_expect(outside == 0, 1)) return;
        for (unsigned lanesLeft = outside; lanesLeft != 0; lanesLeft &= lanesLeft - 1) {
            const int l = __builtin_ctz(lanesLeft);
            SetLane(args, l, FloatExp::Of(wRe[l], s[l]), FloatExp::Of(wIm[l], s[l]));
        }
    }
    // The rebase test of the lanes `nearZero`, which landed where both |Z| and |dz'| lie below
    // 2^-400 (their squares may not be doubles, and Z's double not exact): |Z + dz'| < |dz'| in
    // units of 2^s, with Z from the reference's FloatExp values. The others keep `closer`.
    __attribute__((noinline)) Bits CloserNearZero(const DeepPassArgs& args, const Real& nextRe, const Real& nextIm,
                                                  const Bits& nearZero, Bits closer) const {
        const FloatExp* pairs = args.extendedReference.start.pairs;
        for (int l = 0; l < W; ++l) {
            if (nearZero[l] == 0) continue;
            const double re = InUnitsAnySize(pairs[2 * n[l]], s[l]) + nextRe[l];
            const double im = InUnitsAnySize(pairs[2 * n[l] + 1], s[l]) + nextIm[l];
            closer[l] = re * re + im * im < nextRe[l] * nextRe[l] + nextIm[l] * nextIm[l] ? -1 : 0;
        }
        return closer;
    }
    // The lanes of a step that needs more than the vectors: `exact` ones take it again in FloatExp
    // from where they were, and the others that reached the reference's end continue as it says
    // (lanes that left among them, so that they keep the group's index).
    __attribute__((noinline)) void TakeSpecialSteps(const DeepPassArgs& args, const ReferenceEnds<W>& ends,
                                                    const Real& nextRe, const Real& nextIm, const Bits& atLast,
                                                    unsigned exact) {
        const Real fromRe = wRe, fromIm = wIm;
        const Bits from = n - 1;
        wRe = nextRe;
        wIm = nextIm;
        this->FollowEnds(atLast, ends);
        for (unsigned lanesLeft = exact; lanesLeft != 0; lanesLeft &= lanesLeft - 1) {
            const int l = __builtin_ctz(lanesLeft);
            FloatExp dzRe = FloatExp::Of(fromRe[l], s[l]), dzIm = FloatExp::Of(fromIm[l], s[l]);
            auto index = static_cast<std::uint32_t>(from[l]);
            double re, im;
            const std::size_t i = GridIndex(args, l);
            deep_step::Advance<F, false>(dzRe, dzIm, index, args.extended->dcRe[i], args.extended->dcIm[i],
                                         args.extendedReference, 1, re, im);
            SetLane(args, l, dzRe, dzIm);
            n[l] = index;
            zRe[l] = re, zIm[l] = im;
        }
        FetchReference(args);
    }
    bool Escaped(const DeepPassArgs& args, int l) const {
        return deep_step::Escaped<false>(zRe[l], zIm[l], args.extendedReference, static_cast<std::uint32_t>(n[l]),
                                         FloatExp::Of(wRe[l], s[l]), FloatExp::Of(wIm[l], s[l]));
    }
    void StoreLane(const DeepPassArgs& args, int at, int l, std::uint32_t passes, bool escaped) const {
        args.dzRe[point[l]] = wRe[l], args.dzIm[point[l]] = wIm[l];
        args.dcRe[point[l]] = cRe[l], args.dcIm[point[l]] = cIm[l];
        args.exponents[point[l]] = s[l];
        args.index[point[l]] = static_cast<std::uint32_t>(n[l]);
        Finish(args, at, passes, zRe[l], zIm[l], escaped ? deep_step::Outcome::kEscaped : deep_step::Outcome::kLive);
    }
    static constexpr bool kStoresWhole = true;
    // Writes every lane back at once where they are W points of the working copy from list
    // position `at`, all live after `passes` passes (as StoreLane does each). Returns false, and
    // writes nothing, where they are not.
    bool StoreLive(const DeepPassArgs& args, int at, std::uint32_t passes) const {
        if (!this->Packed(args)) return false;
        this->StoreVector(args.dzRe + at, wRe), this->StoreVector(args.dzIm + at, wIm);
        this->StoreVector(args.dcRe + at, cRe), this->StoreVector(args.dcIm + at, cIm);
        std::memcpy(args.exponents + at, &s, sizeof s);
        this->FinishLive(args, at, passes);
        return true;
    }
    // As LaneGroup's: the lane goes on as the reference itself, and takes no special step.
    void Retire(int l) {
        wRe[l] = wIm[l] = cRe[l] = cIm[l] = 0;
        s[l] = 0;
        scale[l] = inverseScale[l] = 1;
        live &= ~(1u << l);
    }

private:
    // value / 2^e for any e: infinite where that lies above the doubles.
    static double InUnitsAnySize(const FloatExp& value, std::int64_t e) {
        const std::int64_t d = value.e - e;
        return d > 1023 ? value.m * HUGE_VAL : scaled_units::InUnits(value, e);
    }
};

// The pass of formula `formula` with W lanes: of doubles, or (`extended`) below their range.
template <int W>
DeepPassFunction PassFor(Formula formula, bool extended) {
    return extended ? GroupPassFor<ScaledLaneGroup, W>(formula) : GroupPassFor<LaneGroup, W>(formula);
}

}  // namespace
}  // namespace deep_pass
