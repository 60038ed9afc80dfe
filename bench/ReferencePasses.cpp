// The reference passes of the benchmark.
#include "ReferencePasses.h"

#include <utility>

namespace reference {
namespace {

typedef double Pair __attribute__((vector_size(16)));

}  // namespace

// Row-major grid: i = 513 is column 1, row 1. With left -2.05 and right 0.55, column 256 lands on
// x = -0.75; the right and bottom edges themselves are never sampled.
void RecordField::Setup(double left, double top, double right, double bottom, bool zStartsAtC) {
    records.reset(new Record[kPoints]());
    list.reset(new std::int32_t[kPoints]);
    for (int i = 0; i < kPoints; ++i) {
        const double x = (i % 512) * (right - left) * (1.0 / 512.0) + left;
        const double y = (i / 512) * (bottom - top) * (1.0 / 512.0) + top;
        records[i] = Record{zStartsAtC ? x : 0.0, zStartsAtC ? y : 0.0, x, y, 0u};
        list[i] = i;
    }
    activeCount = kPoints;
}

// Live indices fill the tail of the list, from kPoints - activeCount to the end. They are
// distinct, so the parallel pairs never touch the same record.
void RecordField::PairPass() {
    const int first = kPoints - activeCount;
    Record* r = records.get();
    const std::int32_t* entries = list.get();
#pragma omp parallel for schedule(static)
    for (int p = first; p < kPoints; p += 2) {
        // With 3 live points, first is 262141 and the last p is 262143, which has no partner. Both
        // lanes then carry that point, and the b != a test keeps its count from rising twice.
        const int a = entries[p], b = p + 1 < kPoints ? entries[p + 1] : a;
        r[a].count += 1;
        if (b != a) r[b].count += 1;
        Pair zRe = {r[a].zRe, r[b].zRe}, zIm = {r[a].zIm, r[b].zIm};
        const Pair cRe = {r[a].cRe, r[b].cRe}, cIm = {r[a].cIm, r[b].cIm};
        for (int step = 0; step < 6; ++step) {
            const Pair next = (zRe * zRe - zIm * zIm) + cRe;
            zIm = (zIm * zRe) * 2.0 + cIm;
            zRe = next;
        }
        r[a].zRe = zRe[0], r[a].zIm = zIm[0], r[b].zRe = zRe[1], r[b].zIm = zIm[1];
        const Pair magnitude = zIm * zIm + zRe * zRe;
        // The negated test also catches NaN, which overflow within the six steps can produce. The
        // top bit of count marks the point as finished.
        if (!(magnitude[0] < 4.0)) r[a].count |= 0x80000000u;
        if (!(magnitude[1] < 4.0)) r[b].count |= 0x80000000u;
    }
    int p = kPoints - 1;
    // A finished entry trades places with the first live one, so p stays put to examine the
    // newcomer. Each turn settles one entry, hence exactly activeCount turns.
    for (int n = activeCount; n > 0; --n) {
        if (r[list[p]].count & 0x80000000u) {
            list[p] = -1;
            std::swap(list[p], list[kPoints - activeCount]);
            activeCount -= 1;
        } else {
            p -= 1;
        }
    }
}

void RecordField::ScalarPass() {
    Record* r = records.get();
    for (int p = kPoints - 1; p >= 0;) {
        const int a = list[p];
        // Retired slots hold -1 and sit in front of the live tail, so the first negative entry
        // ends the pass.
        if (a < 0) break;
        Record& point = r[a];
        point.count += 1;
        const double re = (point.zRe * point.zRe - point.zIm * point.zIm) + point.cRe;
        const double im = (point.zRe * 2.0) * point.zIm + point.cIm;
        point.zRe = re, point.zIm = im;
        if (!(im * im + re * re < 4.0)) {
            point.count |= 0x80000000u;
            list[p] = list[kPoints - activeCount];
            list[kPoints - activeCount] = -1;
            activeCount -= 1;
            continue;
        }
        p -= 1;
    }
}

}  // namespace reference
