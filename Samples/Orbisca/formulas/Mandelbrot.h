// z <- z^2 + c, the formula of the Mandelbrot set.
//
// Every formula is a struct like this one, and the kernels, the reference orbit and settling are
// written once over it:
// - Step: one step on doubles or on vectors of doubles, as the direct passes compute it;
// - PerturbedStep: the next difference dz' of a point from the reference orbit, given the
//   reference's Z, the point's dz and dc (doubles, vectors or FloatExp; for a Julia set dc = 0);
// - ScaledPerturbedStep and ScaledStepHolds: the same for differences below the doubles' range,
//   held as doubles w = dz / 2^s with an exponent s of the point's own, and where that is exact;
// - ReferenceStep: the reference's step in MPFR, given the squares of z's parts, which the orbit
//   has computed already for its escape margins;
// - Derivative: the step's derivative with respect to z as a real 2 x 2 matrix (with respect to
//   c it is the identity for every formula here), for linear approximations of many steps;
// - LinearRadius: how large |dz| may be at Z for the step to be its linear part, dz' = J dz + dc,
//   to within kLinearTolerance of |J dz| (0 where no such radius exists).
// Every formula escapes where |z| >= 2 (with |c| and a Julia constant at most 2): the orbit then
// grows without bound.
#pragma once

#include "FormulaJacobian.h"
#include "FormulaMath.h"

#include <mpfr.h>

struct Mandelbrot {
    static constexpr const char* kName = "mandelbrot";
    // How many times a step multiplies ln |z| far out (the power of z).
    static constexpr double kDegree = 2;

    template <class T>
    static inline __attribute__((always_inline)) void Step(T& re, T& im, const T& cRe, const T& cIm) {
        const T nextRe = (re * re - im * im) + cRe;
        im = (im * re) * 2.0 + cIm;
        re = nextRe;
    }

    // (Z + dz)^2 - Z^2 = (2Z + dz) dz.
    template <class T, class R>
    static inline __attribute__((always_inline)) void PerturbedStep(const R& zRe, const R& zIm, const T& dzRe,
                                                                    const T& dzIm, const T& dcRe, const T& dcIm,
                                                                    T& nextRe, T& nextIm) {
        ScaledPerturbedStep(zRe, zIm, dzRe, dzIm, dzRe, dzIm, dcRe, dcIm, 1.0, nextRe, nextIm);
    }
    // The same in units of 2^s: w = dz / 2^s, c = dc / 2^s, and dz itself as it rounds (0 where it
    // lies below the doubles); gives dz' / 2^s = (2Z + dz) w + c.
    template <class T, class R, class S>
    static inline __attribute__((always_inline)) void ScaledPerturbedStep(const R& zRe, const R& zIm, const T& wRe,
                                                                          const T& wIm, const T& dzRe, const T& dzIm,
                                                                          const T& cRe, const T& cIm, const S&,
                                                                          T& nextRe, T& nextIm) {
        const T aRe = zRe * 2.0 + dzRe, aIm = zIm * 2.0 + dzIm;
        nextRe = (aRe * wRe - aIm * wIm) + cRe;
        nextIm = (aRe * wIm + aIm * wRe) + cIm;
    }

    // Where a difference below 2^-400 steps exactly in units of 2^s (lanes of a vector's mask): at a
    // Z of |re| + |im| >= 2^-400 every term kept is a normal double, and dz, which is 0 only below
    // 2^-880, is below the rounding of 2Z.
    template <class R>
    static inline __attribute__((always_inline)) auto ScaledStepHolds(const R& zRe, const R& zIm) {
        return formula_math::Abs(zRe) + formula_math::Abs(zIm) >= 0x1p-400;
    }

    static void ReferenceStep(mpfr_ptr re, mpfr_ptr im, mpfr_srcptr cRe, mpfr_srcptr cIm, mpfr_srcptr squareRe,
                              mpfr_srcptr squareIm, mpfr_ptr work, mpfr_ptr) {
        mpfr_mul(work, re, im, MPFR_RNDN);
        mpfr_sub(re, squareRe, squareIm, MPFR_RNDN);
        mpfr_add(re, re, cRe, MPFR_RNDN);
        mpfr_mul_2ui(im, work, 1, MPFR_RNDN);
        mpfr_add(im, im, cIm, MPFR_RNDN);
    }

    // 2z.
    static FormulaJacobian Derivative(double re, double im) { return FormulaJacobian::Complex(2 * re, 2 * im); }

    // The step leaves out dz^2 of |J dz| = 2 |Z| |dz|: |dz| <= 2 tolerance |Z|.
    static double LinearRadius(double re, double im) { return 2 * kLinearTolerance * std::hypot(re, im); }
};
