// The plane a view lies in: the parameter plane of a formula (a point is its c, its orbit starts
// at 0), or the Julia set of a formula at a constant c (a point is its orbit's start, and every
// point has that c). The Julia constant is kept as the decimals it was given in, of any length,
// for the reference orbits of deep views, and as their roundings for the direct passes.
#pragma once

#include "Formulas.h"

#include <string>

struct Plane {
    // A Julia constant lies within this distance of 0: there every formula's orbit escapes once
    // |z| >= 2, as the escape test takes it to.
    static constexpr double kLargestJuliaConstant = 2.0;

    Formula formula = Formula::kMandelbrot;
    bool julia = false;
    std::string juliaReText = "0", juliaImText = "0";
    double juliaRe = 0.0, juliaIm = 0.0;

    // The Julia set of `formula` at the constant given as decimals; false, with the reason, where
    // they are not finite numbers or the constant lies farther from 0 than kLargestJuliaConstant.
    static bool JuliaOf(Formula formula, const std::string& re, const std::string& im, Plane& plane,
                        std::string& error);

    // Where the explorer shows the plane first (and R returns to): the centre and half-extent
    // that hold the whole set.
    struct Home {
        double re, im, half;
    };
    Home HomeView() const;

    // The parameter plane of z^2 + c, what the explorer starts in.
    bool IsDefault() const { return formula == Formula::kMandelbrot && !julia; }
    // The name of what the points run: the formula's, or for a Julia set "julia" (of z^2 + c) or
    // the formula's followed by "-julia".
    std::string RunName() const;
    // Where the plane is not the default: " formula NAME" where the formula is not z^2 + c and
    // " julia RE IM" for a Julia set (what a noted location carries after "RE IM HALF").
    std::string NoteText() const;

    bool operator==(const Plane& other) const {
        return formula == other.formula && julia == other.julia &&
               (!julia || (juliaReText == other.juliaReText && juliaImText == other.juliaImText));
    }
    bool operator!=(const Plane& other) const { return !(*this == other); }
};
