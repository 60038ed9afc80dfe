// The pass over the working copy with 2-lane vectors, 4 in flight; this file is compiled for
// the instruction set its name gives.
#include "PackPass.h"
#include "PackStep.h"

PackPassFunction PackPassSse2(Formula formula) { return pack_step::PassFor<2, 4>(formula); }
