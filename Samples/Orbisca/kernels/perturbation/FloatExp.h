// A number with a double's mantissa and an exponent of its own, for the differences of the
// deepest views, whose sizes (below 1e-300) a double cannot hold: m * 2^e with 1 <= |m| < 2, or
// m = 0. Infinities and NaN keep their mantissa, so that an overflowed orbit still fails the
// escape test. Normalising reads the double's exponent bits directly: this is the inner loop of
// the extended-exponent pass.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// 2^e for -1022 <= e <= 1023, built from its bits.
[[gnu::always_inline]] inline double PowerOfTwo(std::int64_t e) {
    const std::uint64_t bits = static_cast<std::uint64_t>(e + 1023) << 52;
    double power;
    std::memcpy(&power, &bits, sizeof power);
    return power;
}

struct FloatExp {
    double m = 0.0;
    std::int64_t e = kZeroExponent;

    // Zero's exponent: far below any other, so that zero never outweighs a number in a sum,
    // yet the sum of two such exponents does not overflow.
    static constexpr std::int64_t kZeroExponent = -(std::int64_t{1} << 60);

    // m * 2^e, normalised.
    [[gnu::always_inline]] static FloatExp Of(double mantissa, std::int64_t exponent) {
        std::uint64_t bits;
        std::memcpy(&bits, &mantissa, sizeof bits);
        std::int64_t biased = static_cast<std::int64_t>((bits >> 52) & 0x7FF);
        if (biased == 0) {
            if (mantissa == 0.0) return FloatExp{};
            mantissa *= 0x1p64;  // subnormal: make it normal first
            exponent -= 64;
            std::memcpy(&bits, &mantissa, sizeof bits);
            biased = static_cast<std::int64_t>((bits >> 52) & 0x7FF);
        }
        if (biased == 0x7FF) return FloatExp{mantissa, 0};  // infinite or NaN
        bits = (bits & 0x800FFFFFFFFFFFFFull) | (std::uint64_t{1023} << 52);
        FloatExp result;
        std::memcpy(&result.m, &bits, sizeof bits);
        result.e = exponent + biased - 1023;
        return result;
    }
    explicit FloatExp(double value) { *this = Of(value, 0); }
    FloatExp() = default;
    FloatExp(double mantissa, std::int64_t exponent) : m(mantissa), e(exponent) {}

    // The nearest double (0 below the doubles' range, infinite above it).
    [[gnu::always_inline]] double ToDouble() const {
        if (m == 0.0 || !std::isfinite(m)) return m;
        // A normal double: m times 2^e is exact.
        if (e >= -1022 && e <= 1023) return m * PowerOfTwo(e);
        if (e < -1200) return 0.0 * m;
        if (e > 1200) return m * HUGE_VAL;
        return std::ldexp(m, static_cast<int>(e));
    }
    bool IsZero() const { return m == 0.0; }
};

// 2^-d for 0 <= d <= 1022, built from its bits.
inline double PowerOfTwoDown(std::int64_t d) {
    const std::uint64_t bits = static_cast<std::uint64_t>(1023 - d) << 52;
    double power;
    std::memcpy(&power, &bits, sizeof power);
    return power;
}

[[gnu::always_inline]] inline FloatExp operator*(const FloatExp& a, const FloatExp& b) { return FloatExp::Of(a.m * b.m, a.e + b.e); }
[[gnu::always_inline]] inline FloatExp operator*(const FloatExp& a, double b) { return FloatExp::Of(a.m * b, a.e); }
inline FloatExp operator-(const FloatExp& a) { return FloatExp{-a.m, a.e}; }
[[gnu::always_inline]] inline FloatExp operator+(const FloatExp& a, const FloatExp& b) {
    // The smaller is scaled to the larger's exponent; one more than 64 binades below it is lost
    // in the rounding anyway.
    const FloatExp& large = a.e >= b.e ? a : b;
    const FloatExp& small = a.e >= b.e ? b : a;
    const std::int64_t d = large.e - small.e;
    if (d > 64) return large;
    return FloatExp::Of(large.m + small.m * PowerOfTwoDown(d), large.e);
}
inline FloatExp operator-(const FloatExp& a, const FloatExp& b) { return a + (-b); }

// Whether |a| < |b| for numbers that are not NaN (false where either is NaN).
[[gnu::always_inline]] inline bool MagnitudeLess(const FloatExp& a, const FloatExp& b) {
    if (std::isnan(a.m) || std::isnan(b.m)) return false;
    if (b.IsZero()) return false;
    if (a.IsZero()) return true;
    if (!std::isfinite(a.m) || !std::isfinite(b.m)) return std::fabs(a.m) < std::fabs(b.m);
    return a.e != b.e ? a.e < b.e : std::fabs(a.m) < std::fabs(b.m);
}
