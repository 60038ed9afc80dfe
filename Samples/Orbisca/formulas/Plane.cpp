// Planes: the Julia constant read from decimals, and the plane's names in notes and dumps.
#include "Plane.h"

#include "DecimalNumber.h"

#include <mpfr.h>

#include <cmath>

namespace {

// The decimal `text` rounded to a double; false where it is not a finite number.
bool ReadDecimal(const std::string& text, double& value) {
    mpfr_t number;
    mpfr_init2(number, 64);
    const bool read = ReadDecimal(text, number);
    value = read ? mpfr_get_d(number, MPFR_RNDN) : 0.0;
    mpfr_clear(number);
    return read && std::isfinite(value);
}

}  // namespace

bool Plane::JuliaOf(Formula formula, const std::string& re, const std::string& im, Plane& plane, std::string& error) {
    double juliaRe = 0, juliaIm = 0;
    if (!ReadDecimal(re, juliaRe) || !ReadDecimal(im, juliaIm)) {
        error = "the Julia constant \"" + re + " " + im + "\" is not two finite decimal numbers";
        return false;
    }
    if (std::hypot(juliaRe, juliaIm) > kLargestJuliaConstant) {
        error = "the Julia constant " + re + " " + im + " lies farther than 2 from 0";
        return false;
    }
    plane.formula = formula;
    plane.julia = true;
    plane.juliaReText = re;
    plane.juliaImText = im;
    plane.juliaRe = juliaRe;
    plane.juliaIm = juliaIm;
    return true;
}

Plane::Home Plane::HomeView() const {
    if (julia) return {0.0, 0.0, 1.6};
    switch (formula) {
        case Formula::kBurningShip:
            return {-0.3, -0.5, 1.8};
        case Formula::kMultibrot3:
            return {0.0, 0.0, 1.6};
        case Formula::kMandelbrot:
            break;
    }
    return {-0.75, 0.0, 1.3};
}

std::string Plane::RunName() const {
    if (!julia) return FormulaName(formula);
    if (formula == Formula::kMandelbrot) return "julia";
    return std::string(FormulaName(formula)) + "-julia";
}

std::string Plane::NoteText() const {
    std::string text;
    if (formula != Formula::kMandelbrot) text += std::string(" formula ") + FormulaName(formula);
    if (julia) text += " julia " + juliaReText + " " + juliaImText;
    return text;
}
