// What the formulas' steps need beyond + - * of the number they run on, for each such number:
// a double, a vector of doubles (GCC's vector extension; its comparisons give lanes of all ones
// or zeros) and FloatExp. A formula written with these runs unchanged on all three.
#pragma once

#include "kernels/perturbation/FloatExp.h"

#include <cmath>

namespace formula_math {

inline __attribute__((always_inline)) double Abs(double x) { return std::fabs(x); }
// A vector's lanes without their sign bits.
template <class V>
inline __attribute__((always_inline)) V Abs(V x) {
    using Bits = decltype(x < x);
    return reinterpret_cast<V>(reinterpret_cast<Bits>(x) & ~reinterpret_cast<Bits>(-V{}));
}

// Whether x >= 0 (true for either zero): a bool, or a mask of lanes.
inline __attribute__((always_inline)) bool NotNegative(double x) { return x >= 0.0; }
inline __attribute__((always_inline)) bool NotNegative(const FloatExp& x) { return x.m >= 0.0; }
template <class V>
inline __attribute__((always_inline)) auto NotNegative(V x) {
    return x >= 0.0;
}

// `when` ? a : b, lane by lane for vectors.
inline __attribute__((always_inline)) double Select(bool when, double a, double b) { return when ? a : b; }
inline __attribute__((always_inline)) FloatExp Select(bool when, const FloatExp& a, const FloatExp& b) {
    return when ? a : b;
}
template <class V, class Mask>
inline __attribute__((always_inline)) V Select(Mask when, V a, V b) {
    return reinterpret_cast<V>((reinterpret_cast<Mask>(a) & when) | (reinterpret_cast<Mask>(b) & ~when));
}

// Whether two conditions agree (bools, or masks lane by lane).
inline __attribute__((always_inline)) bool Agree(bool a, bool b) { return a == b; }
template <class Mask>
inline __attribute__((always_inline)) Mask Agree(Mask a, Mask b) {
    return ~(a ^ b);
}

}  // namespace formula_math
