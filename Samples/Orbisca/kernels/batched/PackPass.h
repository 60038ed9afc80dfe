// The pass variants over the working copy, one per instruction set; the dispatcher picks the
// widest the processor runs.
#pragma once

#include "PointStorage.h"

// How a pass deals with its escapes.
enum class PassKind {
    kListEscapes,  // writes them back and lists their positions in the report
    kCompact,      // writes them back; each worker packs the survivors of its part as it goes
    kFreshField,   // kCompact on a fresh field: reads only c from the grid (z = c, count 0)
};

// Advances the working copy's list positions begin..end by one pass; returns how many escaped.
using PackPassFunction = int (*)(PointPack pack, int begin, int end, PassKind kind, PassReport& report);

int PackPassAvx512(PointPack pack, int begin, int end, PassKind kind, PassReport& report);  // 8 lanes, AVX-512F
int PackPassAvx2(PointPack pack, int begin, int end, PassKind kind, PassReport& report);    // 4 lanes, AVX2
int PackPassSse2(PointPack pack, int begin, int end, PassKind kind, PassReport& report);    // 2 lanes, any x86-64
