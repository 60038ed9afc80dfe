// The escape pass count of a point by direct iteration in MPFR, at a precision the test gives:
// the oracle of the deep-zoom tests. The kernels' rules: batched, z starts at c and a pass is six
// steps; serial, z starts at 0 and a pass is one step; a point escapes after the pass that leaves
// |z|^2 >= 4.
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

// The count after `maxPasses` passes, or at the escape (with bit 31 set).
inline std::uint32_t ExactEscapeCount(Kernel kernel, mpfr_srcptr cRe, mpfr_srcptr cIm, mpfr_prec_t bits,
                                      std::uint32_t maxPasses) {
    Exact re(bits), im(bits), re2(bits), im2(bits), product(bits), norm(bits);
    mpfr_set_zero(re.value, 1);
    mpfr_set_zero(im.value, 1);
    auto step = [&] {
        mpfr_sqr(re2.value, re.value, MPFR_RNDN);
        mpfr_sqr(im2.value, im.value, MPFR_RNDN);
        mpfr_mul(product.value, re.value, im.value, MPFR_RNDN);
        mpfr_sub(re.value, re2.value, im2.value, MPFR_RNDN);
        mpfr_add(re.value, re.value, cRe, MPFR_RNDN);
        mpfr_mul_2ui(im.value, product.value, 1, MPFR_RNDN);
        mpfr_add(im.value, im.value, cIm, MPFR_RNDN);
    };
    const int stepsPerPass = kernel == Kernel::Batched ? 6 : 1;
    if (kernel == Kernel::Batched) step();  // z starts at c
    for (std::uint32_t pass = 1; pass <= maxPasses; ++pass) {
        for (int s = 0; s < stepsPerPass; ++s) step();
        mpfr_sqr(re2.value, re.value, MPFR_RNDN);
        mpfr_sqr(im2.value, im.value, MPFR_RNDN);
        mpfr_add(norm.value, re2.value, im2.value, MPFR_RNDN);
        if (mpfr_cmp_ui(norm.value, 4) >= 0) return pass | 0x80000000u;
    }
    return maxPasses;
}

}  // namespace testsupport
