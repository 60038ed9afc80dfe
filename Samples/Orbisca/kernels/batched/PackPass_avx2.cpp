// The pass over the working copy with 4-lane vectors, 6 in flight; this file is compiled for
// the instruction set its name gives.
#include "PackPass.h"
#include "PackStep.h"

PackPassFunction PackPassAvx2(Formula formula) { return pack_step::PassFor<4, 6>(formula); }
