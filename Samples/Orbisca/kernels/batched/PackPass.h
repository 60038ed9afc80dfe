// The pass variants over the working copy, one per instruction set; the dispatcher picks the
// widest the processor runs.
#pragma once

#include "PointStorage.h"

// Advances the working copy's list positions begin..end by one pass; returns how many escaped.
using PackPassFunction = int (*)(PointPack pack, int begin, int end);

int PackPassAvx512(PointPack pack, int begin, int end);  // 8 lanes, compiled for AVX-512F
int PackPassAvx2(PointPack pack, int begin, int end);    // 4 lanes, compiled for AVX2
int PackPassSse2(PointPack pack, int begin, int end);    // 2 lanes, any x86-64
