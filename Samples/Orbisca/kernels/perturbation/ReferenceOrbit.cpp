// The reference orbit in MPFR.
#include "ReferenceOrbit.h"

ReferenceOrbit::ReferenceOrbit(mpfr_srcptr cRe, mpfr_srcptr cIm, mpfr_prec_t bits, bool extended)
    : extendedWanted(extended) {
    for (mpfr_ptr value : {c[0], c[1], z[0], z[1], work[0], work[1], work[2]}) mpfr_init2(value, bits);
    mpfr_set(c[0], cRe, MPFR_RNDN);
    mpfr_set(c[1], cIm, MPFR_RNDN);
    mpfr_set_zero(z[0], 1);
    mpfr_set_zero(z[1], 1);
    Store();
}

ReferenceOrbit::~ReferenceOrbit() {
    for (mpfr_ptr value : {c[0], c[1], z[0], z[1], work[0], work[1], work[2]}) mpfr_clear(value);
}

void ReferenceOrbit::Store() {
    const double re = mpfr_get_d(z[0], MPFR_RNDN), im = mpfr_get_d(z[1], MPFR_RNDN);
    pairs.push_back(re);
    pairs.push_back(im);
    if (extendedWanted) {
        for (mpfr_srcptr part : {z[0], z[1]}) {
            long exponent = 0;
            const double mantissa = mpfr_get_d_2exp(&exponent, part, MPFR_RNDN);
            extendedPairs.push_back(FloatExp::Of(mantissa, exponent));
        }
    }
    if (!(re * re + im * im < 4.0) || Length() >= kMaxLength) ended = true;
}

void ReferenceOrbit::Extend(std::size_t count) {
    for (std::size_t k = 0; k < count && !ended; ++k) {
        // re' = re^2 - im^2 + cRe, im' = 2 re im + cIm
        mpfr_sqr(work[0], z[0], MPFR_RNDN);
        mpfr_sqr(work[1], z[1], MPFR_RNDN);
        mpfr_mul(work[2], z[0], z[1], MPFR_RNDN);
        mpfr_sub(z[0], work[0], work[1], MPFR_RNDN);
        mpfr_add(z[0], z[0], c[0], MPFR_RNDN);
        mpfr_mul_2ui(z[1], work[2], 1, MPFR_RNDN);
        mpfr_add(z[1], z[1], c[1], MPFR_RNDN);
        Store();
    }
}
