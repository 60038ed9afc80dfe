// The step of a point that follows the reference orbit: with Z = Z_n,
//   dz' = (2Z + dz) dz + dc,   z = Z_{n+1} + dz',
// and a rebase (dz = z, n = 0, which is exact since Z_0 = 0) when |z| < |dz'|, so one reference
// serves every point, however far its orbit strays. A point that comes to the reference's last
// value continues as the reference's end says (ReferenceOrbit.h): from the earlier equal value
// with its difference kept, or from the start with its whole z. The same for double and
// FloatExp differences.
#pragma once

#include "FloatExp.h"

#include <cmath>
#include <cstdint>

namespace deep_step {

inline bool NormLess(double aRe, double aIm, double bRe, double bIm) {
    return aRe * aRe + aIm * aIm < bRe * bRe + bIm * bIm;
}
inline bool NormLess(const FloatExp& aRe, const FloatExp& aIm, const FloatExp& bRe, const FloatExp& bIm) {
    return MagnitudeLess(aRe * aRe + aIm * aIm, bRe * bRe + bIm * bIm);
}
inline double AsDouble(double value) { return value; }
inline double AsDouble(const FloatExp& value) { return value.ToDouble(); }
inline FloatExp AsFloatExp(double value) { return FloatExp(value); }
inline const FloatExp& AsFloatExp(const FloatExp& value) { return value; }

// The reference's values as the difference type: doubles, or FloatExp pairs.
template <class T>
struct ReferenceValues {
    const T* pairs;
    const FloatExp* escapeMargins;  // |Z_n|^2 - 4
    std::uint32_t last;       // the index of the last value where the reference has ended; else never met
    std::uint32_t loopStart;  // where a point at `last` continues
    bool keepsDifference;     // ... with its dz (a periodic reference), else with dz = z from the start
};

// Advances one point `steps` steps; returns its z after the last of them, as doubles.
template <class T>
inline void Advance(T& dzRe, T& dzIm, std::uint32_t& n, const T& dcRe, const T& dcIm,
                    const ReferenceValues<T>& reference, int steps, double& zRe, double& zIm) {
    for (int step = 0; step < steps; ++step) {
        const T& referenceRe = reference.pairs[2 * n];
        const T& referenceIm = reference.pairs[2 * n + 1];
        const T aRe = referenceRe * 2.0 + dzRe, aIm = referenceIm * 2.0 + dzIm;
        const T nextRe = (aRe * dzRe - aIm * dzIm) + dcRe;
        const T nextIm = (aRe * dzIm + aIm * dzRe) + dcIm;
        n += 1;
        const T fullRe = reference.pairs[2 * n] + nextRe, fullIm = reference.pairs[2 * n + 1] + nextIm;
        if (NormLess(fullRe, fullIm, nextRe, nextIm) || (n == reference.last && !reference.keepsDifference)) {
            dzRe = fullRe, dzIm = fullIm;
            n = 0;
        } else {
            dzRe = nextRe, dzIm = nextIm;
            if (n == reference.last) n = reference.loopStart;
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

template <class T>
inline bool Escaped(double zRe, double zIm, const ReferenceValues<T>& reference, std::uint32_t n, const T& dzRe,
                    const T& dzIm) {
    // |z| near 2 rounds with an error of a few 2^-52; the window is far wider.
    constexpr double kWindow = 0x1p-40;
    const double norm = zRe * zRe + zIm * zIm;
    if (norm < 4.0 - kWindow) return false;
    if (!(norm <= 4.0 + kWindow)) return true;  // outside, or not a number
    return EscapedOnTheCircle(reference, n, dzRe, dzIm);
}

}  // namespace deep_step
