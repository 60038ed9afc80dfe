// The roofline loop: the step formula on `Chains` independent vectors of `Lanes` doubles, in
// registers only, for at least `pointSteps` point-steps; returns a sum the caller keeps so that
// the loop is not optimised away.
#pragma once

namespace reference {

template <class Vector, int Chains, int Lanes>
double RooflineLoop(long long pointSteps) {
    Vector zRe[Chains], zIm[Chains], cRe[Chains], cIm[Chains];
    for (int k = 0; k < Chains; ++k) {
        for (int lane = 0; lane < Lanes; ++lane) {
            cRe[k][lane] = -0.5 + 0.01 * (k * Lanes + lane);
            cIm[k][lane] = 0.1;
            zRe[k][lane] = zIm[k][lane] = 0.0;
        }
    }
    for (long long done = 0; done < pointSteps; done += Chains * Lanes) {
        // Fully unrolled, so that the chains stay in registers.
#pragma GCC unroll 8
        for (int k = 0; k < Chains; ++k) {
            const Vector next = (zRe[k] * zRe[k] - zIm[k] * zIm[k]) + cRe[k];
            zIm[k] = (zIm[k] * zRe[k]) * 2.0 + cIm[k];
            zRe[k] = next;
        }
    }
    double sum = 0;
    for (int k = 0; k < Chains; ++k) {
        for (int lane = 0; lane < Lanes; ++lane) sum += zRe[k][lane] + zIm[k][lane];
    }
    return sum;
}

}  // namespace reference
