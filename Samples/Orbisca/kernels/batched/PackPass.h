// The pass variants over the working copy, one per instruction set; the dispatcher picks the
// widest the processor runs.
#pragma once

#include "PointStorage.h"

// Advances the list positions begin..end of `points` by one pass; returns how many escaped.
// With `compact`, each worker also packs the survivors of its part into `packed` (which may be
// `points` itself); without, `packed` must be `points` and the escaped positions are reported.
using PackPassFunction = int (*)(PointPack points, PointPack packed, int begin, int end, bool compact, PassReport& report);

int PackPassAvx512(PointPack points, PointPack packed, int begin, int end, bool compact, PassReport& report);  // 8 lanes, AVX-512F
int PackPassAvx2(PointPack points, PointPack packed, int begin, int end, bool compact, PassReport& report);    // 4 lanes, AVX2
int PackPassSse2(PointPack points, PointPack packed, int begin, int end, bool compact, PassReport& report);    // 2 lanes, any x86-64
