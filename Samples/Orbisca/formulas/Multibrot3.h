// z <- z^3 + c, the cubic Multibrot set. See Mandelbrot.h for what a formula gives.
#pragma once

#include "FormulaJacobian.h"
#include "FormulaMath.h"

#include <mpfr.h>

struct Multibrot3 {
    static constexpr const char* kName = "multibrot3";
    // How many times a step multiplies ln |z| far out (the power of z).
    static constexpr double kDegree = 3;

    // (x + iy)^3 = x (x^2 - 3 y^2) + i y (3 x^2 - y^2).
    template <class T>
    static inline __attribute__((always_inline)) void Step(T& re, T& im, const T& cRe, const T& cIm) {
        const T re2 = re * re, im2 = im * im;
        const T nextRe = re * (re2 - im2 * 3.0) + cRe;
        im = im * (re2 * 3.0 - im2) + cIm;
        re = nextRe;
    }

    // (Z + dz)^3 - Z^3 = dz (3 Z (Z + dz) + dz^2): no difference of large numbers is formed.
    template <class T, class R>
    static inline __attribute__((always_inline)) void PerturbedStep(const R& zRe, const R& zIm, const T& dzRe,
                                                                    const T& dzIm, const T& dcRe, const T& dcIm,
                                                                    T& nextRe, T& nextIm) {
        ScaledPerturbedStep(zRe, zIm, dzRe, dzIm, dzRe, dzIm, dcRe, dcIm, 1.0, nextRe, nextIm);
    }
    // The same in units of 2^s (see Mandelbrot.h): w (3 Z (Z + dz) + dz^2) + c.
    template <class T, class R, class S>
    static inline __attribute__((always_inline)) void ScaledPerturbedStep(const R& zRe, const R& zIm, const T& wRe,
                                                                          const T& wIm, const T& dzRe, const T& dzIm,
                                                                          const T& cRe, const T& cIm, const S&,
                                                                          T& nextRe, T& nextIm) {
        const T sumRe = zRe + dzRe, sumIm = zIm + dzIm;
        const T qRe = (zRe * sumRe - zIm * sumIm) * 3.0 + (dzRe * dzRe - dzIm * dzIm);
        const T qIm = (zRe * sumIm + zIm * sumRe) * 3.0 + (dzRe * dzIm) * 2.0;
        nextRe = (wRe * qRe - wIm * qIm) + cRe;
        nextIm = (wRe * qIm + wIm * qRe) + cIm;
    }

    // Where a difference below 2^-400 steps exactly in units of 2^s (see Mandelbrot.h): at a Z of
    // |re| + |im| >= 2^-400 every term kept is a normal double, and a dz rounded to 0 (below
    // 2^-880) is below the rounding of 3 Z^2.
    template <class R>
    static inline __attribute__((always_inline)) auto ScaledStepHolds(const R& zRe, const R& zIm) {
        return formula_math::Abs(zRe) + formula_math::Abs(zIm) >= 0x1p-400;
    }

    static void ReferenceStep(mpfr_ptr re, mpfr_ptr im, mpfr_srcptr cRe, mpfr_srcptr cIm, mpfr_srcptr squareRe,
                              mpfr_srcptr squareIm, mpfr_ptr work, mpfr_ptr work2) {
        mpfr_mul_ui(work, squareIm, 3, MPFR_RNDN);
        mpfr_sub(work, squareRe, work, MPFR_RNDN);  // x^2 - 3y^2
        mpfr_mul_ui(work2, squareRe, 3, MPFR_RNDN);
        mpfr_sub(work2, work2, squareIm, MPFR_RNDN);  // 3x^2 - y^2
        mpfr_mul(re, re, work, MPFR_RNDN);
        mpfr_add(re, re, cRe, MPFR_RNDN);
        mpfr_mul(im, im, work2, MPFR_RNDN);
        mpfr_add(im, im, cIm, MPFR_RNDN);
    }

    // 3z^2.
    static FormulaJacobian Derivative(double re, double im) {
        return FormulaJacobian::Complex(3 * (re * re - im * im), 6 * re * im);
    }

    // The step leaves out 3 Z dz^2 + dz^3 of |J dz| = 3 |Z|^2 |dz|; with |dz| <= tolerance |Z| / 2
    // that is at most (3/2 + tolerance / 4) tolerance |Z|^2 |dz|, within the tolerance.
    static double LinearRadius(double re, double im) { return kLinearTolerance / 2 * std::hypot(re, im); }
};
