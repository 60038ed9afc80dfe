// The reference orbit of a deep view: Z_0 = 0, Z_{n+1} = Z_n^2 + C, computed in MPFR at the
// precision the view's depth needs and kept as doubles (and, for views below the doubles' range,
// as FloatExp as well), for the points that follow it as small differences. It is computed a
// piece at a time, as the passes come to need it, so that no frame waits for the whole of it.
// It ends at its first value outside the escape radius, or at kMaxLength values (the points that
// reach either end continue from its start).
#pragma once

#include "FloatExp.h"

#include <mpfr.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class ReferenceOrbit {
public:
    // Beyond this the reference is not extended (16 MB of doubles; 48 MB with FloatExp).
    static constexpr std::size_t kMaxLength = std::size_t{1} << 20;

    // The orbit of C = (cRe, cIm) at `bits` of precision; `extended` keeps FloatExp values too.
    ReferenceOrbit(mpfr_srcptr cRe, mpfr_srcptr cIm, mpfr_prec_t bits, bool extended);
    ~ReferenceOrbit();
    ReferenceOrbit(const ReferenceOrbit&) = delete;
    ReferenceOrbit& operator=(const ReferenceOrbit&) = delete;

    // Computes up to `count` further values (none once the orbit has ended).
    void Extend(std::size_t count);
    // Values Z_0 .. Z_{Length()-1} are there.
    std::size_t Length() const { return pairs.size() / 2; }
    // No value will follow: the last one escaped, or the length reached kMaxLength.
    bool Ended() const { return ended; }

    // Z_n as doubles, re and im side by side; and as FloatExp where `extended`.
    const double* Pairs() const { return pairs.data(); }
    const FloatExp* ExtendedPairs() const { return extendedPairs.data(); }
    bool Extended() const { return extendedWanted; }

    mpfr_srcptr CRe() const { return c[0]; }
    mpfr_srcptr CIm() const { return c[1]; }
    mpfr_prec_t Precision() const { return mpfr_get_prec(c[0]); }

private:
    // Appends the current z to the stored values and marks the end where it has come.
    void Store();

    mpfr_t c[2];
    mpfr_t z[2];
    mpfr_t work[3];
    std::vector<double> pairs;
    std::vector<FloatExp> extendedPairs;
    bool extendedWanted;
    bool ended = false;
};
