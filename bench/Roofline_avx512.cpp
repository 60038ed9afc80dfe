// The roofline loop on four independent 512-bit chains. Compiled for AVX-512F; run only where
// the CPU has it.
#include "ReferencePasses.h"
#include "RooflineLoop.h"

namespace reference {

typedef double Eight __attribute__((vector_size(64)));

double RooflineAvx512(long long pointSteps) { return RooflineLoop<Eight, 4, 8>(pointSteps); }

}  // namespace reference
