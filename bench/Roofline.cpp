// The roofline loop for CPUs without AVX-512: six independent 256-bit chains (AVX2 code is not
// assumed here, so the compiler splits them as the CPU needs), and the dispatch between them.
#include "ReferencePasses.h"
#include "RooflineLoop.h"

namespace reference {

double RooflineAvx512(long long pointSteps);

namespace {

typedef double Four __attribute__((vector_size(32)));

double RooflineFour(long long pointSteps) { return RooflineLoop<Four, 6, 4>(pointSteps); }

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
