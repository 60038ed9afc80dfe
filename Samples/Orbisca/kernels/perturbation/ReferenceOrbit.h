// The reference orbit of a deep view: in a parameter plane Z_0 = 0, Z_{n+1} = f(Z_n) + C with C
// the reference's point and f the formula's; in a Julia set Z_0 is the reference's point and C
// the Julia constant. It is computed in MPFR at the precision the view's depth needs and kept as doubles (and, for views below the doubles' range,
// as FloatExp as well), for the points that follow it as small differences. Each value also
// keeps |Z_n|^2 - 4 as MPFR computed it, so that a point's escape can be decided as exact
// arithmetic would where its rounded z lies on the escape circle (DeepStep.h). It is computed a
// piece at a time, as the passes come to need it, so that no frame waits for the whole of it.
//
// How it ends, and what a point that reaches its last value does then:
// - kEscaped: the last value has |Z|^2 >= 16. A point still inside the escape circle there has
//   |dz| = |z - Z| > 2 > |z|, so the rebasing rule has already taken it back to the start; only
//   points that escaped anyway reach the end and continue from the start with their whole z.
// - kPeriodic: the last value equals, bit for bit, an earlier one (found with Brent's method, as
//   the kernels find cycles). Every value after it would repeat the values after that one, so a
//   point continues from there with its difference unchanged: nothing is lost, however long it
//   runs. This is how the orbits at -2 and at c = i end. An orbit at the nucleus of period p of a
//   minibrot (Nucleus.h) ends so at Z_p, which is 0 to within the orbit's precision: a point
//   there continues from Z_0 = 0, off by less than a 2^-64th of the view's differences.
// - kLengthBound: neither happened within the values the machine's memory allows (a quarter of
//   it). The points that reach the end continue from the start with their whole z, which costs
//   them the detail finer than a double resolves around it.
// "The start" is Z_0 = 0, where a point rebases (DeepStep.h): in a parameter plane the orbit
// itself; a Julia set's reference also follows the orbit of 0 with the same C (its rebase orbit),
// since its own orbit starts elsewhere.
#pragma once

#include "FloatExp.h"
#include "formulas/Plane.h"

#include <mpfr.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The value as FloatExp, rounded to a double's mantissa.
FloatExp FloatExpOf(mpfr_srcptr value);

class ReferenceOrbit {
public:
    enum class End { kNone, kEscaped, kPeriodic, kLengthBound };

    // The most values a reference keeps on this machine (for FloatExp values too where
    // `extended`): a quarter of the physical memory, and fewer than 31 bits count (a point's
    // index keeps its top bit for the orbit it follows).
    static std::size_t LengthBoundForMemory(bool extended);

    // The orbit of the point (re, im) of `plane` at `bits` of precision; `extended` keeps
    // FloatExp values too. Z_0 and Z_1 are computed at once, so that an orbit that ends at Z_1
    // is known to have ended. `lengthBound` (at least 2) replaces the memory's bound where it is
    // given (a Julia set's two orbits share it). A parameter plane's orbit at a nucleus found with
    // period `nucleusPeriod` ends there, at Z_p.
    ReferenceOrbit(const Plane& plane, mpfr_srcptr re, mpfr_srcptr im, mpfr_prec_t bits, bool extended,
                   std::size_t lengthBound = 0, std::uint32_t nucleusPeriod = 0);
    ~ReferenceOrbit();
    ReferenceOrbit(const ReferenceOrbit&) = delete;
    ReferenceOrbit& operator=(const ReferenceOrbit&) = delete;

    // Computes up to `count` further values of the orbit and of its rebase orbit (none of one
    // that has ended).
    void Extend(std::size_t count);
    // The orbit of 0 that points rebase to: this one, except in a Julia set.
    const ReferenceOrbit& RebaseOrbit() const { return rebase ? *rebase : *this; }
    // Whether it, or its rebase orbit, stopped at the memory's bound.
    bool MetLengthBound() const {
        return end == End::kLengthBound || RebaseOrbit().end == End::kLengthBound;
    }
    // Values Z_0 .. Z_{Length()-1} are there.
    std::size_t Length() const { return pairs.size() / 2; }
    // No value will follow, and why.
    bool Ended() const { return end != End::kNone; }
    End HowItEnded() const { return end; }
    // Where a point at the last value continues: the earlier equal value of a periodic orbit
    // (keeping its difference), otherwise the start (with its whole z).
    std::uint32_t LoopStart() const { return loopStart; }
    bool KeepsDifferenceAtEnd() const { return end == End::kPeriodic; }

    // Z_n as doubles, re and im side by side; and as FloatExp where `extended`.
    const double* Pairs() const { return pairs.data(); }
    const FloatExp* ExtendedPairs() const { return extendedPairs.data(); }
    // |Z_n|^2 - 4, rounded from MPFR's value.
    const FloatExp* EscapeMargins() const { return escapeMargins.data(); }
    // -|Z_n|^2 / 2 of the doubles: z = Z_n + dz lies closer to 0 than dz exactly where
    // Re(conj(Z_n) dz) < -|Z_n|^2 / 2, the vector passes' test for a rebase (DeepPass.h).
    const double* RebaseBounds() const { return rebaseBounds.data(); }
    bool Extended() const { return extendedWanted; }

    // The plane the orbit belongs to, and the reference's point in it (C in a parameter plane,
    // Z_0 in a Julia set).
    const Plane& OrbitPlane() const { return plane; }
    mpfr_srcptr PointRe() const { return plane.julia ? start[0] : c[0]; }
    mpfr_srcptr PointIm() const { return plane.julia ? start[1] : c[1]; }
    mpfr_prec_t Precision() const { return mpfr_get_prec(z[0]); }

private:
    using Step = void (*)(mpfr_ptr re, mpfr_ptr im, mpfr_srcptr cRe, mpfr_srcptr cIm, mpfr_srcptr squareRe,
                          mpfr_srcptr squareIm, mpfr_ptr work, mpfr_ptr work2);
    // The orbit from Z_0 = (startRe, startIm) (0 where they are null) with the constant (cRe, cIm).
    ReferenceOrbit(const Plane& plane, mpfr_srcptr startRe, mpfr_srcptr startIm, mpfr_srcptr cRe, mpfr_srcptr cIm,
                   mpfr_prec_t bits, bool extended, std::size_t lengthBound);
    // Sets the orbit up from Z_0 (0 where null) and computes Z_0 and Z_1.
    void Start(mpfr_srcptr startRe, mpfr_srcptr startIm, mpfr_srcptr cRe, mpfr_srcptr cIm, mpfr_prec_t bits);

    // Appends the current z to the stored values, leaves its squares in square[] for the next
    // step, and marks the end where it has come.
    void Store();
    // Brent's method on the exact values: whether z repeats the value kept at cycleAt.
    bool Repeats();

    Plane plane;
    Step step;
    std::unique_ptr<ReferenceOrbit> rebase;  // a Julia set's orbit of 0
    mpfr_t start[2];  // Z_0
    mpfr_t c[2];
    mpfr_t z[2];
    mpfr_t square[2];
    mpfr_t work[3];
    mpfr_t cycleZ[2];          // the value Brent's method compares with
    std::size_t cycleAt = 0;   // its index
    std::size_t cycleWindow = 1;
    std::size_t lengthBound;
    std::uint32_t nucleusPeriod = 0;  // where the orbit of a nucleus returns to 0; 0 elsewhere
    std::vector<double> pairs;
    std::vector<FloatExp> extendedPairs;
    std::vector<FloatExp> escapeMargins;
    std::vector<double> rebaseBounds;
    bool extendedWanted;
    End end = End::kNone;
    std::uint32_t loopStart = 0;
};
