// The roofline loop: the step formula on four independent 512-bit chains, registers only.
// Compiled for AVX-512F; run only where the CPU has it.
#include "ReferencePasses.h"

namespace reference {

typedef double Eight __attribute__((vector_size(64)));

double RooflineAvx512(long long pointSteps) {
    constexpr int kChains = 4, kLanes = 8;
    Eight zRe[kChains], zIm[kChains], cRe[kChains], cIm[kChains];
    for (int k = 0; k < kChains; ++k) {
        for (int lane = 0; lane < kLanes; ++lane) {
            cRe[k][lane] = -0.5 + 0.01 * (k * kLanes + lane);
            cIm[k][lane] = 0.1;
            zRe[k][lane] = 0.0;
            zIm[k][lane] = 0.0;
        }
    }
    for (long long done = 0; done < pointSteps; done += kChains * kLanes) {
        for (int k = 0; k < kChains; ++k) {
            const Eight next = (zRe[k] * zRe[k] - zIm[k] * zIm[k]) + cRe[k];
            zIm[k] = (zIm[k] * zRe[k]) * 2.0 + cIm[k];
            zRe[k] = next;
        }
    }
    double sum = 0;
    for (int k = 0; k < kChains; ++k) {
        for (int lane = 0; lane < kLanes; ++lane) sum += zRe[k][lane] + zIm[k][lane];
    }
    return sum;
}

}  // namespace reference
