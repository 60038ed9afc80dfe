// Set-up and relisting of the point field, shared by both kernels.
#include "PointField.h"

void PointField::StartPoint(PointStorage& storage, int row, int column, double left, double top,
                            double right, double bottom) {
    const double scale = 1.0 / 512.0;
    const double x = column * (right - left) * scale + left;
    const double y = row * (bottom - top) * scale + top;
    const int index = row * kSide + column;
    storage.SetC(index, x, y);
    // The batched kernel takes the first step from z = 0 as done.
    if (PointStorage::kZStartsAtC) {
        storage.SetZ(index, x, y);
    } else {
        storage.SetZ(index, 0.0, 0.0);
    }
    storage.SetCount(index, 0);
    settled.MakeLive(index);
}

void PointField::SetupField(double left, double top, double right, double bottom) {
    // The storage, the settled record and the list keep their memory from one set-up to the next.
    points.Allocate(kPoints);
    settled.Reset(kPoints);
    if (!activeList) activeList.reset(new std::int32_t[kPoints]);
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            StartPoint(points, row, column, left, top, right, bottom);
        }
    }
    for (int j = 0; j < kPoints; ++j) activeList[j] = j;
    gridBehind = false;
    maxEscape = 0;
    iterationCount = 0;
    activeCount = kPoints;
    settledCount = 0;
    minEscape = 0xFFFFFFFFu;
    escapeRevision += 1;
}

const PointStorage& PointField::Points() const {
    Synchronise();
    return points;
}

PointStorage& PointField::MutablePoints() {
    Synchronise();
    escapeRevision += 1;
    return points;
}

PointField::PointState PointField::State(int i) const {
    const PointStorage& grid = Points();
    PointState state{grid.ZRe(i), grid.ZIm(i), grid.Count(i)};
    if (!settled.IsSettled(i)) return state;
    const std::uint64_t passesSince =
        static_cast<std::uint64_t>(iterationCount / PointStorage::kStepsPerPass) - settled.SettledAt(i);
    state.count += static_cast<std::uint32_t>(passesSince);
    const std::uint64_t steps = passesSince * PointStorage::kStepsPerPass % settled.CycleLength(i);
    for (std::uint64_t step = 0; step < steps; ++step) {
        PointStorage::Step(state.zRe, state.zIm, grid.CRe(i), grid.CIm(i));
    }
    return state;
}

void PointField::Synchronise() const {
    if (!gridBehind) return;
    points.Scatter(activeList.get(), kPoints - activeCount, kPoints);
    gridBehind = false;
}

void PointField::RelistPoints() {
    Synchronise();
    activeCount = 0;
    settledCount = 0;
    minEscape = 0xFFFFFFFFu;
    maxEscape = 0;
    escapeRevision += 1;
    for (int i = 0; i < kPoints; ++i) {
        std::uint32_t count = points.Count(i);
        if (count & kEscaped) {
            std::uint32_t passes = count & kCountMask;
            if (passes < minEscape) minEscape = passes;
            if (passes > maxEscape) maxEscape = passes;
        } else if (settled.IsSettled(i)) {
            settledCount += 1;
        } else {
            activeList[kPoints - 1 - activeCount] = i;
            activeCount += 1;
        }
    }
    convergingCount = activeCount + settledCount;
    for (int p = 0; p < kPoints - activeCount; ++p) activeList[p] = -1;
    points.Gather(activeList.get(), kPoints - activeCount, kPoints);
}

void PointField::ShiftPoints(int dx, int dy, double left, double top, double right, double bottom) {
    Synchronise();
    // Walk against the direction of the copy so that no source is overwritten before it is read.
    const int rowStart = dy < 0 ? kSide - 1 : 0, rowStep = dy < 0 ? -1 : 1;
    const int columnStart = dx < 0 ? kSide - 1 : 0, columnStep = dx < 0 ? -1 : 1;
    for (int row = rowStart; row >= 0 && row < kSide; row += rowStep) {
        const int sourceRow = row + dy;
        if (sourceRow < 0 || sourceRow >= kSide) continue;
        for (int column = columnStart; column >= 0 && column < kSide; column += columnStep) {
            const int sourceColumn = column + dx;
            if (sourceColumn < 0 || sourceColumn >= kSide) continue;
            points.CopyPoint(sourceRow * kSide + sourceColumn, row * kSide + column);
            settled.Copy(sourceRow * kSide + sourceColumn, row * kSide + column);
        }
    }
    const int firstNewRow = dy < 0 ? 0 : kSide - dy, lastNewRow = dy < 0 ? -dy - 1 : kSide - 1;
    for (int row = firstNewRow; dy != 0 && row <= lastNewRow; ++row) {
        for (int column = 0; column < kSide; ++column) {
            StartPoint(points, row, column, left, top, right, bottom);
        }
    }
    const int firstNewColumn = dx < 0 ? 0 : kSide - dx, lastNewColumn = dx < 0 ? -dx - 1 : kSide - 1;
    for (int row = 0; dx != 0 && row < kSide; ++row) {
        for (int column = firstNewColumn; column <= lastNewColumn; ++column) {
            StartPoint(points, row, column, left, top, right, bottom);
        }
    }
    RelistPoints();
}
