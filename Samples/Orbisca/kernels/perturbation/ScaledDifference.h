// A point's difference below the doubles' range as doubles with an exponent of the point's own:
// dz = w 2^s and dc = c 2^s, with the larger of |w.re| + |w.im| and |c.re| + |c.im| kept within
// [2^-64, 2^64] (renormalised only when it leaves that), so that a linear step, w' = A w + B c, costs what it costs in doubles.
// Where dc lies far below dz (or dz below dc), that part is 0: it is then below the step's rounding.
#pragma once

#include "FloatExp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

class ScaledDifference {
public:
    ScaledDifference(const FloatExp& dcRe, const FloatExp& dcIm) : dcRe(dcRe), dcIm(dcIm) {}

    // Takes dz as it stands, with an exponent from the larger of |dz| and |dc|.
    void Set(const FloatExp& dzRe, const FloatExp& dzIm) {
        s = std::max({Exponent(dzRe), Exponent(dzIm), Exponent(dcRe), Exponent(dcIm)});
        if (s == FloatExp::kZeroExponent) s = 0;
        wRe = Down(dzRe), wIm = Down(dzIm);
        cRe = Down(dcRe), cIm = Down(dcIm);
        // z = Z + dz where the reference's |Z| is above 2^-496: a dz below 2^-600 leaves it as it is.
        scale = s >= -600 + 64 ? PowerOfTwo(s) : 0.0;
        inverseScale = s <= -1023 ? HUGE_VAL : PowerOfTwo(-s);
    }
    // Whether |dz.re| + |dz.im| < radius, for a radius of at least 2^-900 (a double).
    [[gnu::always_inline]] bool Below(double radius) const {
        // Where 2^-s leaves the doubles' range, |dz| < 2^64 2^-1023 lies far below the radius.
        return std::fabs(wRe) + std::fabs(wIm) < radius * inverseScale;
    }
    static constexpr double kLeastRadius = 0x1p-900;

    // After a step: a new exponent where the larger of w and c left the range (not where both are 0).
    [[gnu::always_inline]] void Renormalise() {
        const double size = std::max(std::fabs(wRe) + std::fabs(wIm), std::fabs(cRe) + std::fabs(cIm));
        if (size > 0x1p64 || (size < 0x1p-64 && size != 0)) Set(Re(), Im());
    }

    FloatExp Re() const { return FloatExp::Of(wRe, s); }
    FloatExp Im() const { return FloatExp::Of(wIm, s); }
    // |dz.re| + |dz.im|.
    [[gnu::always_inline]] FloatExp Size() const { return FloatExp::Of(std::fabs(wRe) + std::fabs(wIm), s); }
    // dz as doubles (0 below their range): for z = Z + dz.
    double ReDouble() const { return wRe * scale; }
    double ImDouble() const { return wIm * scale; }

    double wRe = 0, wIm = 0;  // dz / 2^s
    double cRe = 0, cIm = 0;  // dc / 2^s

private:
    static std::int64_t Exponent(const FloatExp& value) { return value.IsZero() ? FloatExp::kZeroExponent : value.e; }
    // value / 2^s; 0 where that is below 2^-200, which the larger of w and c (at least 2^-64)
    // leaves below its rounding. (Nothing here is ever a subnormal double: those cost a hundred
    // times a normal one's arithmetic.)
    double Down(const FloatExp& value) const {
        const std::int64_t e = value.e - s;
        return value.IsZero() || e < -200 ? 0.0 : value.m * PowerOfTwo(e);
    }

    FloatExp dcRe, dcIm;
    std::int64_t s = 0;
    double scale = 1;         // 2^s as a double (0 below their range)
    double inverseScale = 1;  // 2^-s (infinite above their range)
};
