// The units of a point's difference below the doubles' range in the vector passes (ScaledLanes.h):
// doubles in units of 2^s, s the point's own, from the larger of its dz and dc, so that
// w = dz / 2^s and c = dc / 2^s are doubles (the smaller one 0 where it lies below them). Shared
// by the passes' lanes and the working copy that keeps the points in those units between calls.
#pragma once

#include "FloatExp.h"

#include <algorithm>
#include <cstdint>

namespace scaled_units {

inline std::int64_t ExponentOf(const FloatExp& value) { return value.IsZero() ? FloatExp::kZeroExponent : value.e; }

// The exponent s of a point's units: the largest of its parts' exponents (0 where all are 0).
inline std::int64_t UnitsOf(const FloatExp& dzRe, const FloatExp& dzIm, const FloatExp& dcRe, const FloatExp& dcIm) {
    const std::int64_t e = std::max({ExponentOf(dzRe), ExponentOf(dzIm), ExponentOf(dcRe), ExponentOf(dcIm)});
    return e == FloatExp::kZeroExponent ? 0 : e;
}

// value / 2^e for e at least value's exponent less 1023; 0 where that lies below the normal
// doubles. Without branches, which a lane's set-up met at random.
inline double InUnits(const FloatExp& value, std::int64_t e) {
    const std::int64_t d = value.e - e;
    const double scaled = value.m * PowerOfTwo(std::clamp<std::int64_t>(d, -1022, 1023));
    return d < -1022 ? 0.0 : scaled;
}

}  // namespace scaled_units
