// The pass variants over the working copy, one per instruction set; the dispatcher picks the
// widest the processor runs.
#pragma once

#include "PointStorage.h"
#include "formulas/Formulas.h"

// How a pass deals with the points that leave the list.
enum class PassKind {
    kListEscapes,  // writes them back and lists their positions in the report
    kCompact,      // writes them back; each worker packs the survivors of its part as it goes
    kFreshField,   // kCompact on a fresh field: reads only c from the grid (z = c, count 0)
};

struct PassPlan {
    PassKind kind;
    bool checkCycles;           // whether this pass looks for points on an exact cycle
    std::uint32_t passesAfter;  // the field's pass count once this pass is done
};

// Advances the working copy's list positions begin..end by one pass; returns how many left the
// list (escaped, or settled on a cycle: report.settled of them).
using PackPassFunction = int (*)(PointPack pack, int begin, int end, const PassPlan& plan, PassReport& report);

// The pass of a formula, per instruction set.
PackPassFunction PackPassAvx512(Formula formula);  // 8 lanes, AVX-512F
PackPassFunction PackPassAvx2(Formula formula);    // 4 lanes, AVX2
PackPassFunction PackPassSse2(Formula formula);    // 2 lanes, any x86-64
