// Set-up and relisting of the point field, shared by both kernels.
#include "PointField.h"

void PointField::SetupField(double left, double top, double right, double bottom) {
    PointStorage fresh;
    fresh.Allocate(kPoints);
    std::unique_ptr<std::int32_t[]> list(new std::int32_t[kPoints]);
    const double scale = 1.0 / 512.0;
    for (int row = 0; row < kSide; ++row) {
        double y = row * (bottom - top) * scale + top;
        for (int column = 0; column < kSide; ++column) {
            double x = column * (right - left) * scale + left;
            int index = row * kSide + column;
            fresh.SetC(index, x, y);
            if (PointStorage::kZStartsAtC) fresh.SetZ(index, x, y);
        }
    }
    for (int j = 0; j < kPoints; ++j) list[j] = j;
    points = std::move(fresh);
    activeList = std::move(list);
    maxEscape = 0;
    iterationCount = 0;
    activeCount = kPoints;
    minEscape = 0xFFFFFFFFu;
}

void PointField::RelistPoints() {
    activeCount = 0;
    minEscape = 0xFFFFFFFFu;
    maxEscape = 0;
    for (int i = 0; i < kPoints; ++i) {
        std::uint32_t count = points.Count(i);
        if (count & kEscaped) {
            std::uint32_t passes = count & kCountMask;
            if (passes < minEscape) minEscape = passes;
            if (passes > maxEscape) maxEscape = passes;
        } else {
            activeList[kPoints - 1 - activeCount] = i;
            activeCount += 1;
        }
    }
    convergingCount = activeCount;
    for (int p = 0; p < kPoints - activeCount; ++p) activeList[p] = -1;
}
