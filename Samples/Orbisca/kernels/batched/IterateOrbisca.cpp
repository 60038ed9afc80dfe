// The batched pass: the active points are taken in pairs, each pair advanced six steps in
// lock-step in the two lanes of one double vector, the pairs spread over the worker threads
// with a static schedule; escaped points are compacted out of the list afterwards.
#include "PointField.h"

namespace {

constexpr int kLanes = 2;
typedef double Lanes __attribute__((vector_size(kLanes * sizeof(double))));

// Advances the points of one batch (the same point may fill several lanes) by six steps and
// marks those that escaped. Each step: zRe' = (zRe*zRe - zIm*zIm) + cRe, zIm' = (zIm*zRe)*2 + cIm.
void AdvanceBatch(PointRecord* records, const std::int32_t (&index)[kLanes]) {
    Lanes zRe, zIm, cRe, cIm;
    for (int lane = 0; lane < kLanes; ++lane) {
        const PointRecord& point = records[index[lane]];
        zRe[lane] = point.zRe;
        zIm[lane] = point.zIm;
        cRe[lane] = point.cRe;
        cIm[lane] = point.cIm;
    }
    for (int step = 0; step < PointStorage::kStepsPerPass; ++step) {
        Lanes nextRe = (zRe * zRe - zIm * zIm) + cRe;
        zIm = (zIm * zRe) * 2.0 + cIm;
        zRe = nextRe;
    }
    Lanes magnitude = zIm * zIm + zRe * zRe;
    for (int lane = 0; lane < kLanes; ++lane) {
        PointRecord& point = records[index[lane]];
        point.zRe = zRe[lane];
        point.zIm = zIm[lane];
        // A NaN magnitude compares false and leaves the point active.
        if (magnitude[lane] >= 4.0) point.count |= PointField::kEscaped;
    }
}

}  // namespace

void PointField::IterateOrbisca() {
    convergingCount = 0;
    PointRecord* records = points.Records();
    const std::int32_t* list = activeList.get();
    const std::int32_t first = kPoints - activeCount;
    const std::int32_t batches = (activeCount + kLanes - 1) / kLanes;

#pragma omp parallel for schedule(static)
    for (std::int32_t batch = 0; batch < batches; ++batch) {
        const std::int32_t p = first + batch * kLanes;
        std::int32_t index[kLanes];
        for (int lane = 0; lane < kLanes; ++lane) {
            // Past the end of the list the last point fills the remaining lanes.
            index[lane] = p + lane < kPoints ? list[p + lane] : list[kPoints - 1];
        }
        for (int lane = 0; lane < kLanes; ++lane) {
            bool repeated = false;
            for (int other = 0; other < lane; ++other) repeated |= index[other] == index[lane];
            if (!repeated) records[index[lane]].count += 1;
        }
        AdvanceBatch(records, index);
    }

    // Compaction on the calling thread: every escaped point leaves the active region; the
    // entry moved in from the front is examined next.
    std::int32_t remaining = activeCount;
    std::int32_t p = kPoints - 1;
    for (std::int32_t n = remaining; n > 0; --n) {
        std::int32_t& entry = activeList[p];
        if (records[entry].count & kEscaped) {
            std::int32_t& front = activeList[kPoints - activeCount];
            entry = -1;
            std::swap(entry, front);
            activeCount -= 1;
        } else {
            p -= 1;
        }
    }
    iterationCount += PointStorage::kStepsPerPass;
    convergingCount = activeCount;
}
