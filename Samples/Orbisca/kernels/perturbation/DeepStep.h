// The step of a point that follows the reference orbit: with Z = Z_n,
//   dz' = (2Z + dz) dz + dc,   z = Z_{n+1} + dz',
// and a rebase (dz = z, n = 0, which is exact since Z_0 = 0) when |z| < |dz'| or when Z_{n+1} is
// the reference's last value; so one reference serves every point, however far its orbit
// strays. The same for double and FloatExp differences.
#pragma once

#include "FloatExp.h"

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

// The reference's values as the difference type: doubles, or FloatExp pairs.
template <class T>
struct ReferenceValues {
    const T* pairs;
    std::uint32_t last;  // the index of the last value where the reference has ended; else never met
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
        if (NormLess(fullRe, fullIm, nextRe, nextIm) || n == reference.last) {
            dzRe = fullRe, dzIm = fullIm;
            n = 0;
        } else {
            dzRe = nextRe, dzIm = nextIm;
        }
        zRe = AsDouble(fullRe), zIm = AsDouble(fullIm);
    }
}

}  // namespace deep_step
