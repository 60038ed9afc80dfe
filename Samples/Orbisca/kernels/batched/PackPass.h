// The pass variants over the working copy, one per instruction set; the dispatcher picks the
// widest the processor runs.
#pragma once

#include "PointStorage.h"

#include <cstdint>
#include <vector>

// Where a pass that compacts as it goes left the survivors: the workers' parts of the list in
// list order, each part's survivors packed against the part's end, in their order.
struct SurvivorBlocks {
    std::vector<std::int32_t> partEnd;
    std::vector<std::int32_t> survivors;
};

// Advances the list positions begin..end of `points` by one pass; returns how many escaped.
// With `compacted`, each worker also packs the survivors of its part into `packed` (which may
// be `points` itself) and reports them there; without, `packed` must be `points`.
using PackPassFunction = int (*)(PointPack points, PointPack packed, int begin, int end, SurvivorBlocks* compacted);

int PackPassAvx512(PointPack points, PointPack packed, int begin, int end, SurvivorBlocks* compacted);  // 8 lanes, AVX-512F
int PackPassAvx2(PointPack points, PointPack packed, int begin, int end, SurvivorBlocks* compacted);    // 4 lanes, AVX2
int PackPassSse2(PointPack points, PointPack packed, int begin, int end, SurvivorBlocks* compacted);    // 2 lanes, any x86-64
