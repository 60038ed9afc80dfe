// The pass over the working copy with 8-lane vectors, 6 in flight; this file is compiled for
// the instruction set its name gives.
#include "PackPass.h"
#include "PackStep.h"

int PackPassAvx512(PointPack pack, int begin, int end, const PassPlan& plan, PassReport& report) {
    return pack_step::AdvanceRange<8, 6>(pack, begin, end, plan, report);
}
