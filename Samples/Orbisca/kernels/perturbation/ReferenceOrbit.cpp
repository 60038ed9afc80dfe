// The reference orbit in MPFR.
#include "ReferenceOrbit.h"

#include "DecimalNumber.h"
#include "JumpTable.h"

#include <unistd.h>

#include <algorithm>

FloatExp FloatExpOf(mpfr_srcptr value) {
    long exponent = 0;
    const double mantissa = mpfr_get_d_2exp(&exponent, value, MPFR_RNDN);
    return FloatExp::Of(mantissa, exponent);
}

std::size_t ReferenceOrbit::LengthBoundForMemory(bool extended) {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    const std::size_t memory = pages > 0 && pageSize > 0
                                   ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize)
                                   : std::size_t{1} << 32;
    // Doubles, rebase bound and margin, FloatExp pairs where extended; twice that while a vector
    // grows. The linear maps of the orbit's table (JumpTable.h) add two a value, over all their
    // levels, and one more where the orbit ends on a loop (its tails).
    const std::size_t bytesPerValue =
        2 * (3 * sizeof(double) + sizeof(FloatExp) + (extended ? 2 * sizeof(FloatExp) : 0)) + (2 * 2 + 1) * sizeof(LinearJump);
    return std::min<std::size_t>(memory / 4 / bytesPerValue, 0x7FFFFFFEu);
}

ReferenceOrbit::ReferenceOrbit(const Plane& plane, mpfr_srcptr re, mpfr_srcptr im, mpfr_prec_t bits, bool extended,
                               std::size_t lengthBound, std::uint32_t nucleusPeriod)
    : plane(plane),
      lengthBound(lengthBound >= 2 ? lengthBound : LengthBoundForMemory(extended)),
      nucleusPeriod(plane.julia ? 0 : nucleusPeriod),
      extendedWanted(extended) {
    if (!plane.julia) {
        Start(nullptr, nullptr, re, im, bits);
        return;
    }
    // The Julia constant with every digit it was given, to no fewer bits than the view needs.
    mpfr_t constant[2];
    mpfr_init2(constant[0], 2);
    mpfr_init2(constant[1], 2);
    ReadDecimal(plane.juliaReText, constant[0], true, bits);
    ReadDecimal(plane.juliaImText, constant[1], true, bits);
    // The two orbits share the bound.
    this->lengthBound = std::max<std::size_t>(2, this->lengthBound / 2);
    rebase.reset(new ReferenceOrbit(plane, nullptr, nullptr, constant[0], constant[1], bits, extended, this->lengthBound));
    Start(re, im, constant[0], constant[1], bits);
    mpfr_clear(constant[0]);
    mpfr_clear(constant[1]);
}

ReferenceOrbit::ReferenceOrbit(const Plane& plane, mpfr_srcptr startRe, mpfr_srcptr startIm, mpfr_srcptr cRe,
                               mpfr_srcptr cIm, mpfr_prec_t bits, bool extended, std::size_t lengthBound)
    : plane(plane), lengthBound(lengthBound), extendedWanted(extended) {
    Start(startRe, startIm, cRe, cIm, bits);
}

void ReferenceOrbit::Start(mpfr_srcptr startRe, mpfr_srcptr startIm, mpfr_srcptr cRe, mpfr_srcptr cIm,
                           mpfr_prec_t bits) {
    step = WithFormula(plane.formula, [](auto formula) -> Step { return &decltype(formula)::ReferenceStep; });
    for (mpfr_ptr value : {start[0], start[1], z[0], z[1], square[0], square[1], work[0], work[1], work[2],
                           cycleZ[0], cycleZ[1]}) {
        mpfr_init2(value, bits);
    }
    // A Julia constant keeps every bit it was given, where that is more than the view needs.
    mpfr_init2(c[0], plane.julia ? std::max(bits, mpfr_get_prec(cRe)) : bits);
    mpfr_init2(c[1], plane.julia ? std::max(bits, mpfr_get_prec(cIm)) : bits);
    mpfr_set(c[0], cRe, MPFR_RNDN);
    mpfr_set(c[1], cIm, MPFR_RNDN);
    if (startRe != nullptr) {
        mpfr_set(start[0], startRe, MPFR_RNDN);
        mpfr_set(start[1], startIm, MPFR_RNDN);
    } else {
        mpfr_set_zero(start[0], 1);
        mpfr_set_zero(start[1], 1);
    }
    mpfr_set(z[0], start[0], MPFR_RNDN);
    mpfr_set(z[1], start[1], MPFR_RNDN);
    mpfr_set(cycleZ[0], z[0], MPFR_RNDN);
    mpfr_set(cycleZ[1], z[1], MPFR_RNDN);
    Store();
    Extend(1);
}

ReferenceOrbit::~ReferenceOrbit() {
    for (mpfr_ptr value : {start[0], start[1], c[0], c[1], z[0], z[1], square[0], square[1], work[0], work[1], work[2],
                           cycleZ[0], cycleZ[1]}) {
        mpfr_clear(value);
    }
}

void ReferenceOrbit::Store() {
    const double re = mpfr_get_d(z[0], MPFR_RNDN), im = mpfr_get_d(z[1], MPFR_RNDN);
    pairs.push_back(re);
    pairs.push_back(im);
    rebaseBounds.push_back(-0.5 * (re * re + im * im));
    if (extendedWanted) {
        extendedPairs.push_back(FloatExpOf(z[0]));
        extendedPairs.push_back(FloatExpOf(z[1]));
    }
    mpfr_sqr(square[0], z[0], MPFR_RNDN);
    mpfr_sqr(square[1], z[1], MPFR_RNDN);
    mpfr_add(work[0], square[0], square[1], MPFR_RNDN);
    mpfr_sub_ui(work[0], work[0], 4, MPFR_RNDN);
    escapeMargins.push_back(FloatExpOf(work[0]));
    const std::size_t at = Length() - 1;
    if (mpfr_nan_p(work[0]) || mpfr_cmp_ui(work[0], 12) >= 0) {
        end = End::kEscaped;
    } else if (nucleusPeriod != 0 && at == nucleusPeriod) {
        end = End::kPeriodic;
        loopStart = 0;
    } else if (at > 0 && Repeats()) {
        end = End::kPeriodic;
        loopStart = static_cast<std::uint32_t>(cycleAt);
    } else if (Length() >= lengthBound) {
        end = End::kLengthBound;
    }
}

bool ReferenceOrbit::Repeats() {
    const std::size_t at = Length() - 1;
    if (mpfr_equal_p(z[0], cycleZ[0]) && mpfr_equal_p(z[1], cycleZ[1])) return true;
    if (at - cycleAt == cycleWindow) {
        mpfr_set(cycleZ[0], z[0], MPFR_RNDN);
        mpfr_set(cycleZ[1], z[1], MPFR_RNDN);
        cycleAt = at;
        cycleWindow *= 2;
    }
    return false;
}

void ReferenceOrbit::Extend(std::size_t count) {
    for (std::size_t k = 0; k < count && !Ended(); ++k) {
        // The formula's step, with the squares Store left.
        step(z[0], z[1], c[0], c[1], square[0], square[1], work[1], work[2]);
        Store();
    }
    if (rebase) rebase->Extend(count);
}
