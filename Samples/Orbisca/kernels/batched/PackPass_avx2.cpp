// The pass over the working copy with 4-lane vectors, 6 in flight; this file is compiled for
// the instruction set its name gives.
#include "PackPass.h"
#include "PackStep.h"

int PackPassAvx2(PointPack pack, int begin, int end, const PassPlan& plan, PassReport& report) {
    return pack_step::AdvanceRange<4, 6>(pack, begin, end, plan, report);
}
