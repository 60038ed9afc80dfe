// The step of a point that follows the reference orbit: with Z = Z_n,
//   dz' = f(Z + dz) - f(Z) + dc   (the formula's PerturbedStep),   z = Z_{n+1} + dz',
// and a rebase (dz = z, n = 0 on the orbit of 0, which is exact since Z_0 = 0 there) when
// |z| < |dz'|, so one reference serves every point, however far its orbit strays. A point that
// comes to the reference's last value continues as the reference's end says (ReferenceOrbit.h):
// from the earlier equal value with its difference kept, or from the start with its whole z.
// The same for double and FloatExp differences.
//
// In a Julia set the points start on the orbit of the view's reference point and rebase onto the
// orbit of 0 (the rebase orbit); a point's index then keeps in its top bit which of the two it
// follows. In a parameter plane the two are one orbit and the bit is never set.
//
// Settling: where the reference ends on a loop through 0 (a nucleus's orbit), a point that follows
// it round sees its return map g: its z at the loop's start, w, goes to g(w) a round later. A c
// for which some power g^q has an attracting fixed point is inside the set, exactly: the orbit of
// 0 is drawn into that cycle and never escapes. LoopTrack keeps, over a window of rounds from
// w_0 (renewed after 1, 2, 4, ... rounds, as Brent's method does, so that windows of every
// length come), the derivative (g^k)'(w_0) of the point's own orbit. The fixed point of g^k lies
// within the Newton step s = |((g^k)' - 1)^-1 (w_k - w_0)| of w_0; near a nucleus g is, to first
// order, a + b w^2 (a + b w^3 for z^3 + c), so g'' / g' is 1 / w (2 / w), and (g^k)' changes over
// the step by at most |(g^k)'| S s with S the sum over the window's rounds j of
// |(g^j)'(w_0)| / |w_j|. A point settles where |(g^k)'| (1 + 4 S s) < 1: an attracting cycle lies
// within the step (a margin of two over that change). A point outside, however slowly it leaves,
// moves on by no less than the step, so it never passes. A rebase breaks the window (the steps
// between two returns are then not one round).
// Nothing in that argument needs w_0 on the point's own orbit. Where the cycle's multiplier is
// near 1 the orbit closes in on the cycle slowly (by the multiplier a round), and the windows of
// its own returns pass the test late or never; so a point that has come round many times, and
// whose window contracts, also looks for the cycle by Newton's method (SettlesByNewton): rounds of
// g^k from w_0, each from the last one's Newton estimate w_0 - s, each tested as a window from
// its own w_0.
#pragma once

#include "FloatExp.h"
#include "JumpTable.h"
#include "ScaledDifference.h"
#include "formulas/FormulaJacobian.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace deep_step {

// The top bit of a point's index: it follows the rebase orbit of a Julia set.
constexpr std::uint32_t kOnRebaseOrbit = 0x80000000u;

inline bool NormLess(double aRe, double aIm, double bRe, double bIm) {
    return aRe * aRe + aIm * aIm < bRe * bRe + bIm * bIm;
}
inline bool NormLess(const FloatExp& aRe, const FloatExp& aIm, const FloatExp& bRe, const FloatExp& bIm) {
    return MagnitudeLess(aRe * aRe + aIm * aIm, bRe * bRe + bIm * bIm);
}
// |re| + |im|, at least the Euclidean size.
inline double Size(double re, double im) { return std::fabs(re) + std::fabs(im); }
inline FloatExp Size(const FloatExp& re, const FloatExp& im) {
    return FloatExp{std::fabs(re.m), re.e} + FloatExp{std::fabs(im.m), im.e};
}
inline double AsDouble(double value) { return value; }
inline double AsDouble(const FloatExp& value) { return value.ToDouble(); }
inline FloatExp AsFloatExp(double value) { return FloatExp(value); }
inline const FloatExp& AsFloatExp(const FloatExp& value) { return value; }
// A FloatExp as the difference type (only FloatExp points are ever scaled).
template <class T>
inline T AsT(const FloatExp& value) {
    if constexpr (std::is_same_v<T, FloatExp>) {
        return value;
    } else {
        return value.ToDouble();
    }
}

// One orbit's values as the difference type: doubles, or FloatExp pairs.
template <class T>
struct ReferenceValues {
    const T* pairs;
    const FloatExp* escapeMargins;  // |Z_n|^2 - 4
    const double* rebaseBounds;     // -|Z_n|^2 / 2 of the doubles (ReferenceOrbit::RebaseBounds)
    std::uint32_t last;       // the index of the last value where the orbit has ended; else never met
    std::uint32_t loopStart;  // where a point at `last` continues
    bool keepsDifference;     // ... with its dz (a periodic orbit), else with dz = z from the start
};

// The orbit points start on, and the orbit of 0 they rebase to (the same in a parameter plane).
template <class T>
struct Orbits {
    ReferenceValues<T> start, rebase;

    // The orbit a point with index `n` follows, and its index on it.
    template <bool kJulia>
    const ReferenceValues<T>& Of(std::uint32_t n) const {
        return kJulia && (n & kOnRebaseOrbit) ? rebase : start;
    }
};
template <bool kJulia>
inline std::uint32_t IndexOn(std::uint32_t n) {
    return kJulia ? n & ~kOnRebaseOrbit : n;
}
template <bool kJulia>
inline const JumpTable& TableOf(const JumpTables& tables, std::uint32_t n) {
    return kJulia && (n & kOnRebaseOrbit) ? tables.rebase : tables.start;
}

// Advances one point `steps` steps of formula F; returns its z after the last of them, as doubles.
template <class F, bool kJulia, class T>
inline void Advance(T& dzRe, T& dzIm, std::uint32_t& n, const T& dcRe, const T& dcIm, const Orbits<T>& orbits,
                    int steps, double& zRe, double& zIm) {
    for (int step = 0; step < steps; ++step) {
        const ReferenceValues<T>& orbit = orbits.template Of<kJulia>(n);
        std::uint32_t at = IndexOn<kJulia>(n);
        T nextRe, nextIm;
        F::PerturbedStep(orbit.pairs[2 * at], orbit.pairs[2 * at + 1], dzRe, dzIm, dcRe, dcIm, nextRe, nextIm);
        at += 1;
        const T fullRe = orbit.pairs[2 * at] + nextRe, fullIm = orbit.pairs[2 * at + 1] + nextIm;
        if (NormLess(fullRe, fullIm, nextRe, nextIm) || (at == orbit.last && !orbit.keepsDifference)) {
            dzRe = fullRe, dzIm = fullIm;
            n = kJulia ? kOnRebaseOrbit : 0;
        } else {
            dzRe = nextRe, dzIm = nextIm;
            if (at == orbit.last) at = orbit.loopStart;
            n = kJulia ? (n & kOnRebaseOrbit) | at : at;
        }
        zRe = AsDouble(fullRe), zIm = AsDouble(fullIm);
    }
}

// Whether a point whose z = Z_n + dz (rounded to zRe, zIm) escaped: |z|^2 >= 4, or not a number.
// Where the rounded |z|^2 lies so near 4 that its rounding could decide the answer (a point beside
// -2 follows Z = 2 with a dz far below a double's resolution of 2), the sign of
//   |z|^2 - 4 = (|Z|^2 - 4) + 2 Re(conj(Z) dz) + |dz|^2
// decides instead, with |Z|^2 - 4 from MPFR and the rest in FloatExp. That is enough: each term
// is then known to a relative 2^-52 or better (the double Z's rounding enters only the middle
// term, as it enters every step of dz), so the sign is wrong only where |z|^2 - 4 is within the
// rounding that dz itself carries, below what the view resolves.
template <class T>
__attribute__((noinline, cold)) bool EscapedOnTheCircle(const ReferenceValues<T>& reference, std::uint32_t n,
                                                        const T& dzRe, const T& dzIm) {
    const FloatExp twiceRe = AsFloatExp(reference.pairs[2 * n]) * 2.0;
    const FloatExp twiceIm = AsFloatExp(reference.pairs[2 * n + 1]) * 2.0;
    const FloatExp re = AsFloatExp(dzRe), im = AsFloatExp(dzIm);
    const FloatExp margin = reference.escapeMargins[n] + (twiceRe * re + twiceIm * im) + (re * re + im * im);
    return margin.m >= 0.0;
}

// |z| near 2 rounds with an error of a few 2^-52; the window is far wider.
constexpr double kCircleWindow = 0x1p-40;
// Whether z = (zRe, zIm) may have escaped: it lies outside the circle's inner window.
inline bool MayHaveEscaped(double zRe, double zIm) { return !(zRe * zRe + zIm * zIm < 4.0 - kCircleWindow); }

template <bool kJulia, class T>
inline bool Escaped(double zRe, double zIm, const Orbits<T>& orbits, std::uint32_t n, const T& dzRe, const T& dzIm) {
    const double norm = zRe * zRe + zIm * zIm;
    if (norm < 4.0 - kCircleWindow) return false;
    if (!(norm <= 4.0 + kCircleWindow)) return true;  // outside, or not a number
    return EscapedOnTheCircle(orbits.template Of<kJulia>(n), IndexOn<kJulia>(n), dzRe, dzIm);
}

// |(re, im)|: the square root of the norm where that can neither overflow nor lose bits below the
// doubles' normal range, else std::hypot, which costs several times as much (and this is asked once
// a round of every point that follows a loop).
inline double Magnitude(double re, double im) {
    const double norm = re * re + im * im;
    return norm > 0x1p-1000 && norm < 0x1p1000 ? std::sqrt(norm) : std::hypot(re, im);
}

// A point's window of rounds of the reference's loop (see above): w_0, the derivative since, S,
// the rounds in it and the rounds it runs to before it is renewed.
struct LoopTrack {
    double d[4] = {1, 0, 0, 1};
    double wRe = 0, wIm = 0;
    double sum = 0;
    std::uint32_t rounds = 0, window = 0;  // window 0: no window yet
    std::uint32_t returns = 0;             // every time the point came round
    // Set where the point should now look for its cycle by Newton's method: it came round for the
    // 32nd, 64th, 128th ... time, and its window so far contracts.
    bool newtonDue = false;

    // A window that no return ends: it tests every return against w_0.
    static constexpr std::uint32_t kEndless = 0xffffffffu;

    void Apply(const double m[4]) {
        const double a = m[0] * d[0] + m[1] * d[2], b = m[0] * d[1] + m[1] * d[3];
        const double c = m[2] * d[0] + m[3] * d[2], e = m[2] * d[1] + m[3] * d[3];
        d[0] = a, d[1] = b, d[2] = c, d[3] = e;
    }
    // Came round with z = (zRe, zIm): whether the point has now settled.
    bool CameRound(double zRe, double zIm) {
        ++returns;
        if (returns >= kNewtonFromReturn && (returns & (returns - 1)) == 0) newtonDue = window != 0 && Stretch(d) < 1;
        if (window != 0) {
            const double stretch = Stretch(d);
            if (AttractedTo(stretch, zRe, zIm)) return true;
            sum += stretch / Magnitude(zRe, zIm);
            if (++rounds < window) return false;
        }
        Open(window == 0 ? 1 : window * 2, zRe, zIm);
        return false;
    }
    // Between a break and the next return no window is open: the derivative, which a window's
    // opening sets anew, need not be kept.
    void Break() { window = 0; }
    // Opens a window of `length` rounds at w_0 = (zRe, zIm).
    void Open(std::uint32_t length, double zRe, double zIm) {
        window = length;
        rounds = 0;
        d[0] = 1, d[1] = 0, d[2] = 0, d[3] = 1;
        wRe = zRe, wIm = zIm;
        sum = 1 / Magnitude(zRe, zIm);
    }
    // The Newton step s = (d - 1)^-1 (w_k - w_0) towards the fixed point of g^k, w_k = (zRe, zIm).
    void NewtonStep(double zRe, double zIm, double& stepRe, double& stepIm) const {
        const double m0 = d[0] - 1, m1 = d[1], m2 = d[2], m3 = d[3] - 1;
        const double determinant = m0 * m3 - m1 * m2;
        const double moveRe = zRe - wRe, moveIm = zIm - wIm;
        stepRe = (m3 * moveRe - m1 * moveIm) / determinant;
        stepIm = (m0 * moveIm - m2 * moveRe) / determinant;
    }

private:
    // Most points inside settle by their windows within a few dozen rounds; Newton's method is
    // for the slow ones.
    static constexpr std::uint32_t kNewtonFromReturn = 32;

    // The test of the window's rounds from w_0 to (zRe, zIm), whose derivative stretches by
    // `stretch` (Stretch(d)) at most.
    bool AttractedTo(double stretch, double zRe, double zIm) const {
        if (!(stretch < 1)) return false;
        double stepRe, stepIm;
        NewtonStep(zRe, zIm, stepRe, stepIm);
        return stretch * (1 + 4 * sum * Magnitude(stepRe, stepIm)) < 1;
    }
};

// How a point's call ended: all its passes run, escaped, settled, or stopped early where linear
// maps stopped carrying it (its passes left to single steps in vectors).
enum class Outcome { kLive, kEscaped, kSettled, kParked };

// When a point asks its linear maps for a jump. Where none held, a difference mostly grows on (the
// stretch before a point leaves): the table is asked again after 1, 2, 4 ... single steps (at most
// kMostUnasked), and at once from the orbit's start (after a rebase, which makes the difference
// small, or a round of a loop), where the longest maps begin.
class TableAsking {
public:
    bool Now() {
        if (sinceAsked >= unasked) return true;
        ++sinceAsked;
        return false;
    }
    void Answered(bool held) {
        sinceAsked = 0;
        unasked = held ? 0 : unasked == 0 ? 1 : std::min(unasked * 2, kMostUnasked);
    }
    void AtOrbitStart() { unasked = 0; }

private:
    static constexpr std::uint32_t kMostUnasked = 16;
    std::uint32_t unasked = 0, sinceAsked = 0;
};

// Moves a point once, at most `left` steps: as far as a linear map of `tables` holds, else one
// step (keeping `track`'s derivative where there is one). Returns the steps crossed; `settled` says
// whether the point came round its loop drawn into a cycle.
template <class F, bool kJulia, class T>
[[gnu::always_inline]] inline std::uint32_t MoveOnce(T& dzRe, T& dzIm, std::uint32_t& n, const T& dcRe, const T& dcIm, const Orbits<T>& orbits,
                              const JumpTables* tables, LoopTrack* track, std::uint64_t left, TableAsking& asking,
                              double& zRe, double& zIm, bool& settled) {
    settled = false;
    std::uint32_t length = 1;
    const LinearJump* jump = nullptr;
    // No map starts at an orbit's start (Z_0 = 0 of a parameter plane has no linear part): asking
    // there would only put off the next question, the one that finds the longest maps.
    if (tables && IndexOn<kJulia>(n) != 0 && asking.Now()) {
        jump = TableOf<kJulia>(*tables, n).Longest(IndexOn<kJulia>(n),
                                                   left > 0x80000000u ? 0x80000000u : static_cast<std::uint32_t>(left),
                                                   Size(dzRe, dzIm), length);
        asking.Answered(jump != nullptr);
    }
    if (jump) {
        const T nextRe = (dzRe * jump->a[0] + dzIm * jump->a[1]) + (dcRe * jump->b[0] + dcIm * jump->b[1]);
        const T nextIm = (dzRe * jump->a[2] + dzIm * jump->a[3]) + (dcRe * jump->b[2] + dcIm * jump->b[3]);
        const ReferenceValues<T>& orbit = orbits.template Of<kJulia>(n);
        std::uint32_t at = IndexOn<kJulia>(n) + length;
        const T fullRe = orbit.pairs[2 * at] + nextRe, fullIm = orbit.pairs[2 * at + 1] + nextIm;
        // Only a loop's round and tail maps land on the last value: as a step onto it would, the
        // point comes round (or rebases where its whole z is the smaller).
        const bool cameRound = at == orbit.last;
        if (NormLess(fullRe, fullIm, nextRe, nextIm)) {
            dzRe = fullRe, dzIm = fullIm;
            n = kJulia ? kOnRebaseOrbit : 0;
            if (track && !cameRound) track->Break();
        } else {
            dzRe = nextRe, dzIm = nextIm;
            if (cameRound) at = orbit.loopStart;
            n = kJulia ? (n & kOnRebaseOrbit) | at : at;
        }
        if (track && track->window != 0) track->Apply(jump->a);
        zRe = AsDouble(fullRe), zIm = AsDouble(fullIm);
        if (track && cameRound) settled = track->CameRound(zRe, zIm);
        return length;
    }
    if (track) {
        // The step's derivative at the point's own z (while a window is open); coming round the
        // loop (from the last value but one) or rebasing elsewhere.
        const ReferenceValues<T>& orbit = orbits.template Of<kJulia>(n);
        const std::uint32_t at = IndexOn<kJulia>(n);
        if (track->window != 0) {
            const FormulaJacobian j =
                F::Derivative(AsDouble(orbit.pairs[2 * at] + dzRe), AsDouble(orbit.pairs[2 * at + 1] + dzIm));
            const double m[4] = {j.reRe, j.reIm, j.imRe, j.imIm};
            track->Apply(m);
        }
        Advance<F, kJulia>(dzRe, dzIm, n, dcRe, dcIm, orbits, 1, zRe, zIm);
        if (IndexOn<kJulia>(n) == 0) asking.AtOrbitStart();
        if (at + 1 == orbit.last && orbit.keepsDifference) {
            settled = track->CameRound(zRe, zIm);
        } else if (IndexOn<kJulia>(n) == 0) {
            track->Break();
        }
        return 1;
    }
    Advance<F, kJulia>(dzRe, dzIm, n, dcRe, dcIm, orbits, 1, zRe, zIm);
    if (IndexOn<kJulia>(n) == 0) asking.AtOrbitStart();
    return 1;
}

// Whether a point of a parameter plane with offset dc, which came round the loop at w = (wRe, wIm),
// finds an attracting cycle of g^k by Newton's method: k rounds from w in a window that no return
// ends (so every return j <= k is tested against w, as g^j), then the same from Newton's estimate
// of the fixed point of g^k, w - s, up to kNewtonSteps times. It gives up where the rounds do not
// come back (a rebase or an escape), where the step is longer than w itself (g^k is then nowhere
// near its model about the cycle), or where Newton's method has found a fixed point that the test
// does not pass. The point itself does not move.
template <class F>
__attribute__((noinline)) bool SettlesByNewton(double wRe, double wIm, double dcRe, double dcIm,
                                                const Orbits<double>& orbits, const JumpTables* tables,
                                                std::uint32_t k) {
    constexpr int kNewtonSteps = 8;
    const ReferenceValues<double>& loop = orbits.start;
    for (int newton = 0; newton < kNewtonSteps; ++newton) {
        LoopTrack side;
        side.Open(LoopTrack::kEndless, wRe, wIm);
        double dzRe = wRe - loop.pairs[2 * loop.loopStart], dzIm = wIm - loop.pairs[2 * loop.loopStart + 1];
        double zRe = wRe, zIm = wIm;
        std::uint32_t n = loop.loopStart;
        TableAsking asking;
        while (side.rounds < k) {
            bool settled = false;
            MoveOnce<F, false>(dzRe, dzIm, n, dcRe, dcIm, orbits, tables, &side, 0x80000000u, asking, zRe, zIm,
                               settled);
            if (settled) return true;
            if (side.window == 0 || !(zRe * zRe + zIm * zIm < 4)) return false;
        }
        double stepRe, stepIm;
        side.NewtonStep(zRe, zIm, stepRe, stepIm);
        const double step = Magnitude(stepRe, stepIm), size = Magnitude(wRe, wIm);
        if (!(step < size) || step <= 0x1p-40 * size) return false;
        wRe -= stepRe, wIm -= stepIm;
    }
    return false;
}

// The same for the cycles of g, g^2, ... g^kMostRounds: a point by a minibrot's edge may be drawn
// into a cycle that comes round the loop more than once.
template <class F>
bool SettlesByNewton(double wRe, double wIm, double dcRe, double dcIm, const Orbits<double>& orbits,
                     const JumpTables* tables) {
    constexpr std::uint32_t kMostRounds = 4;
    for (std::uint32_t k = 1; k <= kMostRounds; ++k) {
        if (SettlesByNewton<F>(wRe, wIm, dcRe, dcIm, orbits, tables, k)) return true;
    }
    return false;
}

// Below the doubles' range a point's difference is FloatExp, whose steps cost many times a
// double's; it moves instead in one of two forms that cost what doubles cost, and in FloatExp only
// where neither is exact.
// - As plain doubles, where |dz| >= 2^-500: every term of a step (dz^2 >= 2^-1000, the reference's
//   Z times dz, where it matters) is then a normal double, and so is dc, or else it is below a
//   2^-60th of dz^2 and so of the step's rounding (a double holds only dc's parts of 2^-1022 or
//   more). The point steps on the reference's double values, exactly as it would in FloatExp.
// - Scaled (ScaledDifference), below that, where the move is linear: a map that holds, or a step
//   whose linear part holds (the level-0 map, made on the spot where the table has none: a loop's
//   last step, passes one at a time), landing where the reference's |Z| is above 2^-496, so that
//   no rebase can come (|Z + dz| > |dz| while |dz| < 2^-499). The linear part is what the maps
//   take, to the same tolerance.
// A point returns to FloatExp for the moves that are neither (a step by a value of Z near 0).
class DoubleRange {
public:
    DoubleRange() : dcRe(0), dcIm(0) {}
    DoubleRange(const FloatExp& dcRe, const FloatExp& dcIm) : dcRe(Held(dcRe)), dcIm(Held(dcIm)) {
        // The parts of dc a double loses, times 2^60: a difference whose |dz|^2 is below it stays FloatExp.
        const FloatExp lost = Lost(dcRe) + Lost(dcIm);
        lostBound = (lost * 0x1p60).ToDouble();
        if (!lost.IsZero() && lostBound == 0) lostBound = 0x1p-1074;
    }
    // Whether a difference of these parts steps in doubles.
    bool Holds(double dzRe, double dzIm) const {
        const double size = Size(dzRe, dzIm);
        return size >= kLeast && size * size * 0.5 >= lostBound;  // |dz|^2 >= size^2 / 2
    }
    bool Holds(const FloatExp& size, const FloatExp& dzRe, const FloatExp& dzIm) const {
        return size.e >= kLeastExponent && Holds(Held(dzRe), Held(dzIm));
    }
    const double dcRe, dcIm;  // dc as doubles

    // A part of dc or dz as a double: 0 where it lies below the normal doubles (a part of dz then
    // lies below the rounding of the other, 2^-500 or more). No subnormal doubles: their
    // arithmetic costs a hundred times a normal one's.
    static double Held(const FloatExp& part) { return part.IsZero() || part.e < -1022 ? 0.0 : part.ToDouble(); }

    // A scaled move lands only where |Z.re| + |Z.im| is at least this.
    static constexpr double kNoRebaseAbove = 0x1p-496;
    // Below this exponent of |dz.re| + |dz.im| a difference is never plain doubles.
    static constexpr std::int64_t kLeastExponent = -499;

private:
    static constexpr double kLeast = 0x1p-499;  // |re| + |im| >= 2^-499 makes |dz| >= 2^-500
    static FloatExp Lost(const FloatExp& part) {
        return part.IsZero() || part.e >= -1022 ? FloatExp{} : FloatExp{std::fabs(part.m), part.e};
    }
    double lostBound = 0;
};

// Moves a scaled point once (see above). Returns the steps crossed, or 0 where the move needs
// FloatExp (nothing moved then).
template <class F, bool kJulia>
[[gnu::always_inline]] inline std::uint32_t ScaledMove(ScaledDifference& d, std::uint32_t& n, const Orbits<double>& doubles,
                                const JumpTables* tables, LoopTrack* track, std::uint64_t left, TableAsking& asking,
                                double& zRe, double& zIm, bool& settled) {
    settled = false;
    const ReferenceValues<double>& orbit = doubles.template Of<kJulia>(n);
    const std::uint32_t from = IndexOn<kJulia>(n);
    std::uint32_t length = 1;
    const LinearJump* jump = nullptr;
    if (tables && from != 0 && asking.Now()) {
        jump = TableOf<kJulia>(*tables, n).Longest(from, left > 0x80000000u ? 0x80000000u : static_cast<std::uint32_t>(left),
                                                   d, length);
        asking.Answered(jump != nullptr);
    }
    // The move's A and B: the map's, or the step's Jacobian and the identity (as scalars: an
    // array written element by element and read in pairs would stall each move on its stores).
    double a0, a1, a2, a3, b0 = 1, b1 = 0, b2 = 0, b3 = 1;
    if (jump) {
        a0 = jump->a[0], a1 = jump->a[1], a2 = jump->a[2], a3 = jump->a[3];
        b0 = jump->b[0], b1 = jump->b[1], b2 = jump->b[2], b3 = jump->b[3];
    } else {
        const double re = orbit.pairs[2 * from], im = orbit.pairs[2 * from + 1];
        const double radius = F::LinearRadius(re, im);
        if (!(radius >= ScaledDifference::kLeastRadius ? d.Below(radius)
                                                       : radius > 0 && MagnitudeLess(d.Size(), FloatExp(radius)))) {
            return 0;
        }
        if (from + 1 == orbit.last && !orbit.keepsDifference) return 0;
        const FormulaJacobian j = F::Derivative(re, im);
        a0 = j.reRe, a1 = j.reIm, a2 = j.imRe, a3 = j.imIm;
    }
    std::uint32_t at = from + length;
    const double landRe = orbit.pairs[2 * at], landIm = orbit.pairs[2 * at + 1];
    if (!(Size(landRe, landIm) >= DoubleRange::kNoRebaseAbove)) return 0;
    const double wRe = (d.wRe * a0 + d.wIm * a1) + (d.cRe * b0 + d.cIm * b1);
    const double wIm = (d.wRe * a2 + d.wIm * a3) + (d.cRe * b2 + d.cIm * b3);
    d.wRe = wRe, d.wIm = wIm;
    zRe = landRe + d.ReDouble(), zIm = landIm + d.ImDouble();
    const bool cameRound = at == orbit.last;
    if (cameRound) at = orbit.loopStart;
    n = kJulia ? (n & kOnRebaseOrbit) | at : at;
    if (at == 0) asking.AtOrbitStart();
    if (track) {
        const double a[4] = {a0, a1, a2, a3};
        if (track->window != 0) track->Apply(a);
        if (cameRound) settled = track->CameRound(zRe, zIm);
    }
    d.Renormalise();
    return length;
}

// A move of this many steps or fewer counts as short: a point making such moves is parked (below)
// for steps in vectors. A pass of six steps in vectors costs a point about 0.6 of a move one point
// at a time (a step about a tenth of one), so moves of 8 steps or fewer cost more than their steps
// would in vectors; but parking the points that move up to 16 steps at a time as well paid, as
// measured: the seahorse valley at 1e-30, 512 x 512, took 13 % less CPU time with 100,000
// iterations and 10 % less with 10,000 (8 lanes; 8 % and 10 % with 4) than with a limit of 8.
constexpr std::uint32_t kShortMove = 16;

// Advances one point up to `blocks` blocks of kBlock steps, testing its escape at the end of each
// block as a pass does. With `tables` the point crosses as many steps at once as a linear map
// allows, never past the blocks asked for; a map skips no escape (JumpTable.h), so the blocks it
// crosses end where a step by step point's would, inside. With `track`, a point that comes round
// the loop drawn into a cycle settles there. With `doubles` (the reference's double values, for a
// FloatExp point) it moves in doubles where DoubleRange allows. With `parkAfter` (a parameter
// plane's double differences), a point that has taken that many steps in a row in short moves
// (kShortMove) without coming round the reference's loop stops at the next block's end (kParked,
// its track's window closed): the maps carry it little there, and its steps cost less in
// vectors. Returns the blocks completed: all of them, or up to the one at whose end the point
// escaped or stopped, or up to the one it settled in; adds the moves it made (jumps and single
// steps) to `moves`.
template <class F, bool kJulia, int kBlock, class T>
inline std::uint32_t AdvanceBlocks(T& dzReOut, T& dzImOut, std::uint32_t& nOut, const T& dcRe, const T& dcIm,
                                   const Orbits<T>& orbits, const JumpTables* tables, LoopTrack* track,
                                   std::uint32_t blocks, double& zReOut, double& zImOut, Outcome& outcome,
                                   const Orbits<double>* doubles, std::uint64_t& moves,
                                   [[maybe_unused]] std::uint32_t parkAfter = 0) {
    // The point's state in locals: written through the references at every step, it would make
    // each step wait for the last one's stores.
    T dzRe = dzReOut, dzIm = dzImOut;
    std::uint32_t n = nOut;
    double zRe = zReOut, zIm = zImOut;
    // How a FloatExp point's difference is held: as it is, as plain doubles, or scaled.
    enum class Form { kAsItIs, kDoubles, kScaled };
    constexpr bool kExtended = std::is_same_v<T, FloatExp>;
    const bool forms = kExtended && doubles != nullptr;
    const DoubleRange range = forms ? DoubleRange(AsFloatExp(dcRe), AsFloatExp(dcIm)) : DoubleRange();
    ScaledDifference scaled(forms ? AsFloatExp(dcRe) : FloatExp{}, forms ? AsFloatExp(dcIm) : FloatExp{});
    double dRe = 0, dIm = 0;  // the difference as plain doubles
    Form form = Form::kAsItIs;
    // Takes the FloatExp difference into the form that suits it.
    auto choose = [&](const FloatExp& re, const FloatExp& im) {
        if (range.Holds(Size(re, im), re, im)) {
            dRe = DoubleRange::Held(re), dIm = DoubleRange::Held(im), form = Form::kDoubles;
        } else {
            scaled.Set(re, im), form = Form::kScaled;
        }
    };
    if constexpr (kExtended) {
        if (forms) choose(dzRe, dzIm);
    }
    std::uint64_t made = 0;  // moves
    auto writeBack = [&] {
        if constexpr (kExtended) {
            if (form == Form::kDoubles) dzRe = T(dRe), dzIm = T(dIm);
            if (form == Form::kScaled) dzRe = scaled.Re(), dzIm = scaled.Im();
        }
        dzReOut = dzRe, dzImOut = dzIm, nOut = n, zReOut = zRe, zImOut = zIm;
        moves += made;
    };
    const std::uint64_t steps = std::uint64_t{blocks} * kBlock;
    std::uint64_t done = 0;
    // Steps in short moves in a row (since the last return round the loop).
    std::uint64_t shortSteps = 0;
    std::uint32_t returnsSeen = track ? track->returns : 0;
    TableAsking asking;
    outcome = Outcome::kLive;
    while (done < steps) {
        ++made;
        bool settled = false;
        std::uint32_t length = 0;
        if constexpr (kExtended) {
            if (form == Form::kDoubles) {
                length = MoveOnce<F, kJulia>(dRe, dIm, n, range.dcRe, range.dcIm, *doubles, tables, track, steps - done,
                                             asking, zRe, zIm, settled);
                if (!range.Holds(dRe, dIm)) scaled.Set(T(dRe), T(dIm)), form = Form::kScaled;
            } else if (form == Form::kScaled) {
                length = ScaledMove<F, kJulia>(scaled, n, *doubles, tables, track, steps - done, asking, zRe, zIm, settled);
                if (length == 0) {
                    dzRe = scaled.Re(), dzIm = scaled.Im();
                    length = MoveOnce<F, kJulia>(dzRe, dzIm, n, dcRe, dcIm, orbits, tables, track, steps - done, asking,
                                                 zRe, zIm, settled);
                    choose(dzRe, dzIm);
                } else if (const FloatExp size = scaled.Size(); size.e >= DoubleRange::kLeastExponent) {
                    const FloatExp re = scaled.Re(), im = scaled.Im();
                    if (range.Holds(size, re, im)) {
                        dRe = DoubleRange::Held(re), dIm = DoubleRange::Held(im), form = Form::kDoubles;
                    }
                }
            }
        }
        if (form == Form::kAsItIs) {
            length = MoveOnce<F, kJulia>(dzRe, dzIm, n, dcRe, dcIm, orbits, tables, track, steps - done, asking, zRe,
                                         zIm, settled);
            if constexpr (!kExtended && !kJulia) {
                if (track && track->newtonDue && !settled) {
                    track->newtonDue = false;
                    settled = SettlesByNewton<F>(zRe, zIm, dcRe, dcIm, orbits, tables);
                }
            }
        }
        if (settled) {
            // The block it settled in counts as run, as a pass one at a time would count it.
            outcome = Outcome::kSettled;
            writeBack();
            return static_cast<std::uint32_t>((done + kBlock) / kBlock);
        }
        done += length;
        if (done % kBlock == 0 && MayHaveEscaped(zRe, zIm)) {
            bool escaped;
            if (form == Form::kDoubles) {
                escaped = Escaped<kJulia>(zRe, zIm, *doubles, n, dRe, dIm);
            } else if (form == Form::kScaled) {
                escaped = Escaped<kJulia>(zRe, zIm, orbits, n, AsT<T>(scaled.Re()), AsT<T>(scaled.Im()));
            } else {
                escaped = Escaped<kJulia>(zRe, zIm, orbits, n, dzRe, dzIm);
            }
            if (escaped) {
                outcome = Outcome::kEscaped;
                writeBack();
                return static_cast<std::uint32_t>(done / kBlock);
            }
        }
        if constexpr (!kExtended && !kJulia) {
            // A point that comes round the reference's loop starts again from none: one that
            // follows the loop over its maps (a few moves a round, its short ones far fewer than
            // parkAfter steps, as near a cycle it may settle on) never stops, while one whose
            // difference has outgrown the maps on its way out stops within its round, its window
            // closed (which puts off its settling, were it to settle, and changes no count).
            const std::uint32_t returns = track ? track->returns : 0;
            shortSteps = length <= kShortMove && returns == returnsSeen ? shortSteps + length : 0;
            returnsSeen = returns;
            if (parkAfter != 0 && shortSteps >= parkAfter && done % kBlock == 0 && done < steps) {
                outcome = Outcome::kParked;
                if (track) track->Break();
                writeBack();
                return static_cast<std::uint32_t>(done / kBlock);
            }
        }
    }
    writeBack();
    return blocks;
}

}  // namespace deep_step
