// The pass over the working copy with 2-lane vectors, 4 in flight; this file is compiled for
// the instruction set its name gives.
#include "PackPass.h"
#include "PackStep.h"

int PackPassSse2(PointPack pack, int begin, int end, const PassPlan& plan, PassReport& report) {
    return pack_step::AdvanceRange<2, 4>(pack, begin, end, plan, report);
}
