// The roofline loop for CPUs without AVX-512: six independent 256-bit chains (AVX2 code is not
// assumed here, so the compiler splits them as the CPU needs), and the dispatch between them.
#include "ReferencePasses.h"

namespace reference {

double RooflineAvx512(long long pointSteps);

namespace {

typedef double Four __attribute__((vector_size(32)));

double RooflineFour(long long pointSteps) {
    constexpr int kChains = 6, kLanes = 4;
    Four zRe[kChains], zIm[kChains], cRe[kChains], cIm[kChains];
    for (int k = 0; k < kChains; ++k) {
        for (int lane = 0; lane < kLanes; ++lane) {
            cRe[k][lane] = -0.5 + 0.01 * (k * kLanes + lane);
            cIm[k][lane] = 0.1;
            zRe[k][lane] = zIm[k][lane] = 0.0;
        }
    }
    for (long long done = 0; done < pointSteps; done += kChains * kLanes) {
        for (int k = 0; k < kChains; ++k) {
            const Four next = (zRe[k] * zRe[k] - zIm[k] * zIm[k]) + cRe[k];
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

bool HasAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0;
}

}  // namespace

double RooflineSteps(long long pointSteps) {
    return HasAvx512() ? RooflineAvx512(pointSteps) : RooflineFour(pointSteps);
}

int RooflineLanes() { return HasAvx512() ? 8 : 4; }

}  // namespace reference
