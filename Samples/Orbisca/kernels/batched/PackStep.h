// The batched pass over the working copy: every active point gains one pass in its count and
// advances six steps, zRe' = (zRe*zRe - zIm*zIm) + cRe, zIm' = (zIm*zRe)*2 + cIm, in double
// precision, W points to a vector and U vectors in flight; then the escape test |z|^2 >= 4.
// Compiled once per instruction set (PackPass_*.cpp), each with its own vector width.
#pragma once

#include "PointStorage.h"

#include <cstring>

namespace pack_step {

// The vector of W doubles (spelled out per width: attributes do not pass through alias templates).
template <int W>
struct VectorOf;
template <>
struct VectorOf<2> {
    typedef double type __attribute__((vector_size(16)));
};
template <>
struct VectorOf<4> {
    typedef double type __attribute__((vector_size(32)));
};
template <>
struct VectorOf<8> {
    typedef double type __attribute__((vector_size(64)));
};
template <int W>
using Vector = typename VectorOf<W>::type;
static_assert(sizeof(Vector<8>) == 64, "eight lanes");

template <int W, int U>
inline __attribute__((always_inline)) void AdvanceBlock(const PointPack& pack, int at) {
    Vector<W> zRe[U], zIm[U], cRe[U], cIm[U];
    for (int u = 0; u < U; ++u) {
        std::memcpy(&zRe[u], pack.zRe + at + u * W, sizeof(Vector<W>));
        std::memcpy(&zIm[u], pack.zIm + at + u * W, sizeof(Vector<W>));
        std::memcpy(&cRe[u], pack.cRe + at + u * W, sizeof(Vector<W>));
        std::memcpy(&cIm[u], pack.cIm + at + u * W, sizeof(Vector<W>));
    }
    for (int step = 0; step < PointStorage::kStepsPerPass; ++step) {
        for (int u = 0; u < U; ++u) {
            const Vector<W> nextRe = (zRe[u] * zRe[u] - zIm[u] * zIm[u]) + cRe[u];
            zIm[u] = (zIm[u] * zRe[u]) * 2.0 + cIm[u];
            zRe[u] = nextRe;
        }
    }
    for (int u = 0; u < U; ++u) {
        std::memcpy(pack.zRe + at + u * W, &zRe[u], sizeof(Vector<W>));
        std::memcpy(pack.zIm + at + u * W, &zIm[u], sizeof(Vector<W>));
        const Vector<W> magnitude = zIm[u] * zIm[u] + zRe[u] * zRe[u];
        for (int lane = 0; lane < W; ++lane) {
            // A NaN magnitude compares false and leaves the point active.
            pack.escaped[at + u * W + lane] = magnitude[lane] >= 4.0;
            pack.count[at + u * W + lane] += 1;
        }
    }
}

// Advances list positions begin..end (the block past the end runs into the working copy's
// padding); the blocks are split over the workers in contiguous ranges.
template <int W, int U>
inline void AdvanceRange(PointPack pack, int begin, int end) {
    constexpr int kBlock = W * U;
    const int blocks = (end - begin + kBlock - 1) / kBlock;
    // Small passes are not worth waking the workers.
#pragma omp parallel for schedule(static) if (blocks > 64)
    for (int block = 0; block < blocks; ++block) AdvanceBlock<W, U>(pack, begin + block * kBlock);
}

}  // namespace pack_step
