// z <- (|Re z| + i |Im z|)^2 + c, the Burning Ship: re' = re^2 - im^2 + c_re,
// im' = 2 |re im| + c_im. See Mandelbrot.h for what a formula gives.
#pragma once

#include "FormulaJacobian.h"
#include "FormulaMath.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>

struct BurningShip {
    static constexpr const char* kName = "burning-ship";
    // How many times a step multiplies ln |z| far out (the power of z).
    static constexpr double kDegree = 2;

    template <class T>
    static inline __attribute__((always_inline)) void Step(T& re, T& im, const T& cRe, const T& cIm) {
        const T nextRe = (re * re - im * im) + cRe;
        im = formula_math::Abs(im * re) * 2.0 + cIm;
        re = nextRe;
    }

    // |p + d| - |p| for the reference's p and a point's difference d, without forming the two
    // large absolute values: while p + d keeps p's sign it is d or -d, exactly, whatever p's
    // rounding; where the sign changes, |p| < |d| and it is -(2p + d) or 2p + d, whose rounding
    // is that of numbers no larger than d. The sign of p + d is taken from its rounding: where
    // that is wrong, p + d lies within a rounding of 0 and the two cases differ by 2 (p + d),
    // a rounding.
    template <class T>
    static inline __attribute__((always_inline)) T DiffAbs(const T& p, const T& d) {
        using formula_math::NotNegative;
        const auto pNotNegative = NotNegative(p);
        const auto sameSide = formula_math::Agree(pNotNegative, NotNegative(p + d));
        const T crossed = p * 2.0 + d;
        const T value = formula_math::Select(sameSide, d, -crossed);
        return formula_math::Select(pNotNegative, value, -value);
    }

    // re: (2X + dx) dx - (2Y + dy) dy; im: 2 (|XY + e| - |XY|) with e = X dy + dx (Y + dy), the
    // change of re * im.
    template <class T, class R>
    static inline __attribute__((always_inline)) void PerturbedStep(const R& zRe, const R& zIm, const T& dzRe,
                                                                    const T& dzIm, const T& dcRe, const T& dcIm,
                                                                    T& nextRe, T& nextIm) {
        ScaledPerturbedStep(zRe, zIm, dzRe, dzIm, dzRe, dzIm, dcRe, dcIm, 1.0, nextRe, nextIm);
    }
    // The same in units of 2^s (see Mandelbrot.h), with 2^-s as `inverseScale` (infinite below the
    // doubles): |XY + e| - |XY| is positively homogeneous, so it takes XY and e in those units. XY
    // 2^-s is then infinite or far larger than e, and the sign case is d, as it must be, wherever
    // |XY| >= 2^-390 and |dz| < 2^-400 (ScaledStepHolds); where |dz| >= 2^-400, 2^-s is a double.
    template <class T, class R, class S>
    static inline __attribute__((always_inline)) void ScaledPerturbedStep(const R& zRe, const R& zIm, const T& wRe,
                                                                          const T& wIm, const T& dzRe, const T& dzIm,
                                                                          const T& cRe, const T& cIm,
                                                                          const S& inverseScale, T& nextRe, T& nextIm) {
        const T aRe = zRe * 2.0 + dzRe, aIm = zIm * 2.0 + dzIm;
        nextRe = (aRe * wRe - aIm * wIm) + cRe;
        const T product = (zRe * zIm) * inverseScale;
        const T change = zRe * wIm + wRe * (zIm + dzIm);
        nextIm = DiffAbs(product, change) * 2.0 + cIm;
    }

    // Where a difference below 2^-400 steps exactly in units of 2^s (see Mandelbrot.h): where
    // |XY| >= 2^-390, XY + e keeps XY's sign (|e| < 5 |dz|), and 2Z keeps dz below its rounding.
    template <class R>
    static inline __attribute__((always_inline)) auto ScaledStepHolds(const R& zRe, const R& zIm) {
        return formula_math::Abs(zRe * zIm) >= 0x1p-390;
    }

    static void ReferenceStep(mpfr_ptr re, mpfr_ptr im, mpfr_srcptr cRe, mpfr_srcptr cIm, mpfr_srcptr squareRe,
                              mpfr_srcptr squareIm, mpfr_ptr work, mpfr_ptr) {
        mpfr_mul(work, re, im, MPFR_RNDN);
        mpfr_abs(work, work, MPFR_RNDN);
        mpfr_sub(re, squareRe, squareIm, MPFR_RNDN);
        mpfr_add(re, re, cRe, MPFR_RNDN);
        mpfr_mul_2ui(im, work, 1, MPFR_RNDN);
        mpfr_add(im, im, cIm, MPFR_RNDN);
    }

    // re': (2 re, -2 im); im' = 2 |re im|: 2 s (im, re) with s the sign of re im.
    static FormulaJacobian Derivative(double re, double im) {
        const double sign = re * im >= 0 ? 2.0 : -2.0;
        return {2 * re, -2 * im, sign * im, sign * re};
    }

    // Linear only while re im keeps its sign: |X dy + dx (Y + dy)| < |XY|, which holds for
    // |dx|, |dy| <= r when r (|X| + |Y| + 1) <= |XY| / 2 (and r <= 1). Within that the step leaves
    // out (dx^2 - dy^2, +-2 dx dy), |dz|^2 of |J dz| = 2 |Z| |dz|, as z^2 + c does. Where re or im
    // is 0 there is no radius: the sign can change with any dz.
    static double LinearRadius(double re, double im) {
        const double x = std::fabs(re), y = std::fabs(im);
        const double signRadius = std::min(1.0, x * y / (2 * (x + y + 1)));
        return std::min(signRadius, 2 * kLinearTolerance * std::hypot(re, im));
    }
};
