// The escape pass count of a point by direct iteration in MPFR, at a precision the test gives:
// the oracle of the deep-zoom and formula tests. The kernels' rules: in a parameter plane,
// batched, z starts at c and a pass is six steps; serial, z starts at 0 and a pass is one step;
// in a Julia set z starts at the point in both, with no step taken; a point escapes after the
// pass that leaves |z|^2 >= 4. The formulas are written out here as plain complex arithmetic:
//   z^2 + c;  (|Re z| + i |Im z|)^2 + c;  z * z * z + c.
#pragma once

#include "support/ReferenceOrbit.h"

#include <mpfr.h>

#include <cstdint>
#include <string>

namespace testsupport {

// An MPFR number for a test's scope.
struct Exact {
    mpfr_t value;
    explicit Exact(mpfr_prec_t bits) { mpfr_init2(value, bits); }
    Exact(const std::string& decimal, mpfr_prec_t bits) : Exact(bits) {
        mpfr_set_str(value, decimal.c_str(), 10, MPFR_RNDN);
    }
    ~Exact() { mpfr_clear(value); }
    Exact(const Exact&) = delete;
    Exact& operator=(const Exact&) = delete;
};

enum class ExactFormula { Mandelbrot, BurningShip, Cubic };

// The count after `maxPasses` passes, or at the escape (with bit 31 set), of the point (pointRe,
// pointIm): in the parameter plane of `formula`, or where `julia` is given (re, im), in its Julia
// set of that constant. `finalZ`, where given, takes z after the last pass run (re, im).
inline std::uint32_t ExactEscapeCount(Kernel kernel, ExactFormula formula, mpfr_srcptr pointRe, mpfr_srcptr pointIm,
                                      const mpfr_srcptr* julia, mpfr_prec_t bits, std::uint32_t maxPasses,
                                      double* finalZ = nullptr) {
    Exact re(bits), im(bits), re2(bits), im2(bits), product(bits), norm(bits), nextRe(bits), nextIm(bits),
        squareRe(bits), squareIm(bits);
    mpfr_srcptr cRe = julia != nullptr ? julia[0] : pointRe;
    mpfr_srcptr cIm = julia != nullptr ? julia[1] : pointIm;
    if (julia != nullptr) {
        mpfr_set(re.value, pointRe, MPFR_RNDN);
        mpfr_set(im.value, pointIm, MPFR_RNDN);
    } else {
        mpfr_set_zero(re.value, 1);
        mpfr_set_zero(im.value, 1);
    }
    // z * w into (outRe, outIm), for z = (re, im).
    auto times = [&](mpfr_srcptr wRe, mpfr_srcptr wIm, mpfr_ptr outRe, mpfr_ptr outIm) {
        mpfr_mul(re2.value, re.value, wRe, MPFR_RNDN);
        mpfr_mul(im2.value, im.value, wIm, MPFR_RNDN);
        mpfr_mul(product.value, re.value, wIm, MPFR_RNDN);
        mpfr_mul(norm.value, im.value, wRe, MPFR_RNDN);
        mpfr_sub(outRe, re2.value, im2.value, MPFR_RNDN);
        mpfr_add(outIm, product.value, norm.value, MPFR_RNDN);
    };
    auto step = [&] {
        if (formula == ExactFormula::BurningShip) {
            mpfr_abs(re.value, re.value, MPFR_RNDN);
            mpfr_abs(im.value, im.value, MPFR_RNDN);
        }
        mpfr_set(nextRe.value, re.value, MPFR_RNDN);
        mpfr_set(nextIm.value, im.value, MPFR_RNDN);
        times(nextRe.value, nextIm.value, squareRe.value, squareIm.value);
        if (formula == ExactFormula::Cubic) {
            times(squareRe.value, squareIm.value, nextRe.value, nextIm.value);
        } else {
            mpfr_set(nextRe.value, squareRe.value, MPFR_RNDN);
            mpfr_set(nextIm.value, squareIm.value, MPFR_RNDN);
        }
        mpfr_add(re.value, nextRe.value, cRe, MPFR_RNDN);
        mpfr_add(im.value, nextIm.value, cIm, MPFR_RNDN);
    };
    const int stepsPerPass = kernel == Kernel::Batched ? 6 : 1;
    if (kernel == Kernel::Batched && julia == nullptr) step();  // z starts at c
    for (std::uint32_t pass = 1; pass <= maxPasses; ++pass) {
        for (int s = 0; s < stepsPerPass; ++s) step();
        mpfr_sqr(re2.value, re.value, MPFR_RNDN);
        mpfr_sqr(im2.value, im.value, MPFR_RNDN);
        mpfr_add(norm.value, re2.value, im2.value, MPFR_RNDN);
        if (finalZ != nullptr) {
            finalZ[0] = mpfr_get_d(re.value, MPFR_RNDN);
            finalZ[1] = mpfr_get_d(im.value, MPFR_RNDN);
        }
        if (mpfr_cmp_ui(norm.value, 4) >= 0) return pass | 0x80000000u;
    }
    return maxPasses;
}


// The count of c = (cRe, cIm) in the parameter plane of z^2 + c.
inline std::uint32_t ExactEscapeCount(Kernel kernel, mpfr_srcptr cRe, mpfr_srcptr cIm, mpfr_prec_t bits,
                                      std::uint32_t maxPasses) {
    return ExactEscapeCount(kernel, ExactFormula::Mandelbrot, cRe, cIm, nullptr, bits, maxPasses);
}

}  // namespace testsupport
