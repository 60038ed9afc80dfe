// The formulas the explorer offers, by name, and the choice of the code compiled for one.
#pragma once

#include "BurningShip.h"
#include "Mandelbrot.h"
#include "Multibrot3.h"

#include <array>
#include <string>

enum class Formula { kMandelbrot, kBurningShip, kMultibrot3 };

// In the order F steps through them.
constexpr std::array<Formula, 3> kFormulas = {Formula::kMandelbrot, Formula::kBurningShip, Formula::kMultibrot3};

// Calls `visit` with a value of the formula's struct, so that templates over the formula are
// instantiated for each and the one asked for runs.
template <class Visit>
decltype(auto) WithFormula(Formula formula, Visit&& visit) {
    switch (formula) {
        case Formula::kBurningShip:
            return visit(BurningShip{});
        case Formula::kMultibrot3:
            return visit(Multibrot3{});
        case Formula::kMandelbrot:
            break;
    }
    return visit(Mandelbrot{});
}

inline const char* FormulaName(Formula formula) {
    return WithFormula(formula, [](auto chosen) { return decltype(chosen)::kName; });
}

// The formula called `name`; false where there is none.
inline bool FormulaByName(const std::string& name, Formula& formula) {
    for (const Formula candidate : kFormulas) {
        if (name == FormulaName(candidate)) {
            formula = candidate;
            return true;
        }
    }
    return false;
}

// "mandelbrot, burning-ship, multibrot3", for messages.
inline std::string FormulaNames() {
    std::string names;
    for (const Formula formula : kFormulas) names += (names.empty() ? "" : ", ") + std::string(FormulaName(formula));
    return names;
}
