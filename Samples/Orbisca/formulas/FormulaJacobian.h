// The derivative of a formula's step with respect to z, as the real 2 x 2 matrix that maps a
// small change (dRe, dIm) of z to the change of the next z. A holomorphic formula's is
// multiplication by a complex number; the Burning Ship's is not.
#pragma once

struct FormulaJacobian {
    double reRe, reIm;  // d(next re)/d(re), d(next re)/d(im)
    double imRe, imIm;  // d(next im)/d(re), d(next im)/d(im)

    // Multiplication by a + ib.
    static FormulaJacobian Complex(double a, double b) { return {a, -b, b, a}; }
};
