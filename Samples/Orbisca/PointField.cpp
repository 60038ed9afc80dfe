// Set-up and relisting of the point field, shared by both kernels.
#include "PointField.h"

#include <algorithm>
#include <cmath>

void PointField::StartPoint(PointStorage& storage, int row, int column, const FieldGrid& grid) {
    const double x = grid.Re(column), y = grid.Im(row);
    const int index = row * kSide + column;
    if (plane.julia) {
        storage.SetC(index, plane.juliaRe, plane.juliaIm);
        storage.SetZ(index, x, y);
    } else {
        storage.SetC(index, x, y);
        // The batched kernel takes the first step from z = 0 as done (every formula's f(0) is 0).
        if (PointStorage::kZStartsAtC) {
            storage.SetZ(index, x, y);
        } else {
            storage.SetZ(index, 0.0, 0.0);
        }
    }
    storage.SetCount(index, 0);
    settled.MakeLive(index);
}

void PointField::ResetField() {
    // The storage, the settled record and the list keep their memory from one set-up to the next.
    if (deepField) {
        points.AllocateGrid(kPoints);
    } else {
        points.Allocate(kPoints);
    }
    settled.Reset(kPoints);
    if (!activeList) activeList.reset(new std::int32_t[kPoints]);
    for (int j = 0; j < kPoints; ++j) activeList[j] = j;
    gridBehind = false;
    maxEscape = 0;
    iterationCount = 0;
    activeCount = kPoints;
    settledCount = 0;
    minEscape = 0xFFFFFFFFu;
    escapeRevision += 1;
}

void PointField::SetupField(double left, double top, double right, double bottom) {
    SetupGrid(FieldGrid{left, top, right, bottom});
}

void PointField::SetupGrid(const FieldGrid& fieldGrid) {
    deepField = false;
    grid = fieldGrid;
    if (deep) deep->view.reference.reset();  // its arrays stay for the next deep set-up
    ResetField();
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) StartPoint(points, row, column, grid);
    }
    // A Julia set's points do not start at z = c, as a fresh field's first pass takes them to:
    // the pass reads them from the working copy instead.
    if (plane.julia) points.Gather(activeList.get(), 0, kPoints);
}

double PointField::GridPointRe(int i) const { return plane.julia ? grid.Re(i % kSide) : Points().CRe(i); }
double PointField::GridPointIm(int i) const { return plane.julia ? grid.Im(i / kSide) : Points().CIm(i); }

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
    SynchroniseDeep();
    PointState state{grid.ZRe(i), grid.ZIm(i), grid.Count(i)};
    if (deepField && !(state.count & kEscaped)) {
        const std::size_t at = static_cast<std::size_t>(i);
        const std::uint32_t index = deep->index[at];
        const ReferenceOrbit& reference = deep->Reference();
        const ReferenceOrbit& orbit = index & deep_step::kOnRebaseOrbit ? reference.RebaseOrbit() : reference;
        const std::size_t n = index & ~deep_step::kOnRebaseOrbit;
        if (n >= orbit.Length()) return state;  // not computed yet: the grid's rounding
        if (deep->view.extended) {
            state.zRe = (orbit.ExtendedPairs()[2 * n] + deep->extended.dzRe[at]).ToDouble();
            state.zIm = (orbit.ExtendedPairs()[2 * n + 1] + deep->extended.dzIm[at]).ToDouble();
        } else {
            state.zRe = orbit.Pairs()[2 * n] + deep->plain.dzRe[at];
            state.zIm = orbit.Pairs()[2 * n + 1] + deep->plain.dzIm[at];
        }
        // A settled deep point keeps the z it settled with; its count runs on with the passes.
        if (settled.IsSettled(i)) {
            state.count += static_cast<std::uint32_t>(iterationCount / PointStorage::kStepsPerPass - settled.SettledAt(i));
        }
        return state;
    }
    if (!settled.IsSettled(i)) return state;
    const std::uint64_t passesSince =
        static_cast<std::uint64_t>(iterationCount / PointStorage::kStepsPerPass) - settled.SettledAt(i);
    state.count += static_cast<std::uint32_t>(passesSince);
    const std::uint64_t steps = passesSince * PointStorage::kStepsPerPass % settled.CycleLength(i);
    WithFormula(plane.formula, [&](auto formula) {
        for (std::uint64_t step = 0; step < steps; ++step) {
            decltype(formula)::Step(state.zRe, state.zIm, points.CRe(i), points.CIm(i));
        }
    });
    return state;
}

void PointField::Synchronise() const {
    if (!gridBehind) return;
    points.Scatter(activeList.get(), kPoints - activeCount, kPoints);
    gridBehind = false;
}

void PointField::SynchroniseDeep() const {
    DeepWorkingCopy* working = deep ? &deep->working : nullptr;
    if (!working || !working->filled || !working->gridBehind) return;
    if (working->scaled) {
        working->WriteBack(activeList.get(), kPoints - activeCount, kPoints, deep->extended, deep->index);
    } else {
        working->WriteBack(activeList.get(), kPoints - activeCount, kPoints, deep->plain, deep->index);
    }
}

void PointField::LetGoOfDeepWorkingCopy() {
    SynchroniseDeep();
    if (deep) deep->working.filled = false;
}

void PointField::RelistPoints() {
    Synchronise();
    LetGoOfDeepWorkingCopy();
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
    // A deep field's pass reads its points through the list: there is no working copy to fill.
    if (!deepField) points.Gather(activeList.get(), kPoints - activeCount, kPoints);
}

template <class StartFunction>
void PointField::Shift(int dx, int dy, StartFunction start) {
    Synchronise();
    LetGoOfDeepWorkingCopy();
    // Walk against the direction of the copy so that no source is overwritten before it is read.
    const int rowStart = dy < 0 ? kSide - 1 : 0, rowStep = dy < 0 ? -1 : 1;
    const int columnStart = dx < 0 ? kSide - 1 : 0, columnStep = dx < 0 ? -1 : 1;
    for (int row = rowStart; row >= 0 && row < kSide; row += rowStep) {
        const int sourceRow = row + dy;
        if (sourceRow < 0 || sourceRow >= kSide) continue;
        for (int column = columnStart; column >= 0 && column < kSide; column += columnStep) {
            const int sourceColumn = column + dx;
            if (sourceColumn < 0 || sourceColumn >= kSide) continue;
            const int from = sourceRow * kSide + sourceColumn, to = row * kSide + column;
            points.CopyPoint(from, to);
            settled.Copy(from, to);
            if (deepField) {
                deep->plain.Copy(from, to);
                if (deep->view.extended) deep->extended.Copy(from, to);
                deep->index[static_cast<std::size_t>(to)] = deep->index[static_cast<std::size_t>(from)];
                if (deep->loops.Active()) deep->loops.Copy(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
            }
        }
    }
    const int firstNewRow = dy < 0 ? 0 : kSide - dy, lastNewRow = dy < 0 ? -dy - 1 : kSide - 1;
    for (int row = firstNewRow; dy != 0 && row <= lastNewRow; ++row) {
        for (int column = 0; column < kSide; ++column) start(row, column);
    }
    const int firstNewColumn = dx < 0 ? 0 : kSide - dx, lastNewColumn = dx < 0 ? -dx - 1 : kSide - 1;
    for (int row = 0; dx != 0 && row < kSide; ++row) {
        for (int column = firstNewColumn; column <= lastNewColumn; ++column) start(row, column);
    }
    RelistPoints();
}

void PointField::ShiftPoints(int dx, int dy, double left, double top, double right, double bottom) {
    grid = FieldGrid{left, top, right, bottom};
    Shift(dx, dy, [&](int row, int column) { StartPoint(points, row, column, grid); });
}

void PointField::ShiftDeepPoints(int dx, int dy, const FloatExp& leftOffset, const FloatExp& topOffset,
                                 const GridRun& inSet) {
    deep->view.leftOffset = leftOffset;
    deep->view.topOffset = topOffset;
    deep->view.inSet = inSet;
    deep->offsets.Set(deep->view, kSide);
    Shift(dx, dy, [&](int row, int column) { StartDeepPoint(row, column); });
}

void PointField::SetupDeepField(const DeepView& view) {
    // The arrays keep their memory from one deep set-up to the next.
    if (!deep) deep = std::make_unique<DeepPoints>();
    deepField = true;
    ResetField();
    deep->view = view;
    deep->working.filled = false;  // the points start afresh
    plane = view.reference->OrbitPlane();
    deep->referenceRe = mpfr_get_d(view.reference->PointRe(), MPFR_RNDN);
    deep->referenceIm = mpfr_get_d(view.reference->PointIm(), MPFR_RNDN);
    deep->offsets.Set(view, kSide);
    // Every point's values are set below, and a pass sets a position's leave flag before it is
    // read: the arrays need no filling.
    const std::size_t n = static_cast<std::size_t>(kPoints);
    deep->plain.Allocate(n);
    if (view.extended) deep->extended.Allocate(n);
    deep->index.resize(n);
    deep->loops.Stop();  // until the reference is seen to end on a loop
    deep->leaving.resize(n);
    deep->leavingZRe.resize(n);
    deep->leavingZIm.resize(n);
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) StartDeepPoint(row, column);
    }
    if (view.inSet.begin < view.inSet.end) RelistPoints();
}

void PointField::AdoptExtendedArrays(DeepPointArrays<FloatExp>&& arrays) {
    if (HasExtendedArrays() || arrays.dcRe.size() < static_cast<std::size_t>(kPoints)) return;
    if (!deep) deep = std::make_unique<DeepPoints>();
    deep->extended = std::move(arrays);
}

void PointField::StartDeepPoint(int row, int column) {
    const DeepView& view = deep->view;
    const std::size_t i = static_cast<std::size_t>(row * kSide + column);
    // The grid point's offset from the reference's point: a parameter plane's dc, a Julia set's
    // first dz (its dc is 0: every point has the reference's constant).
    const GridOffsets& offsets = deep->offsets;
    const double plainRe = offsets.plainColumns[static_cast<std::size_t>(column)];
    const double plainIm = offsets.plainRows[static_cast<std::size_t>(row)];
    const FloatExp offsetRe = view.extended ? offsets.columns[static_cast<std::size_t>(column)] : FloatExp{};
    const FloatExp offsetIm = view.extended ? offsets.rows[static_cast<std::size_t>(row)] : FloatExp{};
    // A parameter plane's z starts at 0; the batched kernel takes the first step as done: z = c,
    // the reference's Z_1, dz = dc. A Julia set's starts at the grid point: Z_0 + the offset.
    const bool julia = plane.julia;
    const std::uint32_t start = !julia && PointStorage::kZStartsAtC ? 1u : 0u;
    const bool startsWithOffset = julia || start != 0;
    deep->plain.dcRe[i] = julia ? 0.0 : plainRe;
    deep->plain.dcIm[i] = julia ? 0.0 : plainIm;
    deep->plain.dzRe[i] = startsWithOffset ? plainRe : 0.0;
    deep->plain.dzIm[i] = startsWithOffset ? plainIm : 0.0;
    if (view.extended) {
        deep->extended.dcRe[i] = julia ? FloatExp{} : offsetRe;
        deep->extended.dcIm[i] = julia ? FloatExp{} : offsetIm;
        deep->extended.dzRe[i] = startsWithOffset ? offsetRe : FloatExp{};
        deep->extended.dzIm[i] = startsWithOffset ? offsetIm : FloatExp{};
    }
    deep->index[i] = start;
    if (deep->loops.Active()) deep->loops.Renew(i);
    // A point never rests at the reference's last value (the pass reads the value after it):
    // where the reference ends at the point's start, the point continues as a pass would take
    // it on.
    const ReferenceOrbit& reference = *view.reference;
    if (reference.Ended() && reference.Length() - 1 == start) {
        if (reference.KeepsDifferenceAtEnd()) {
            deep->index[i] = reference.LoopStart();
        } else {
            deep->index[i] = julia ? deep_step::kOnRebaseOrbit : 0;
            deep->plain.dzRe[i] += reference.Pairs()[2 * start];
            deep->plain.dzIm[i] += reference.Pairs()[2 * start + 1];
            if (view.extended) {
                deep->extended.dzRe[i] = deep->extended.dzRe[i] + reference.ExtendedPairs()[2 * start];
                deep->extended.dzIm[i] = deep->extended.dzIm[i] + reference.ExtendedPairs()[2 * start + 1];
            }
        }
    }
    // The grid keeps the nearest doubles of c and z (for the probe and the picture's tools).
    const double pointRe = deep->referenceRe + plainRe, pointIm = deep->referenceIm + plainIm;
    const int index = static_cast<int>(i);
    if (julia) {
        points.SetC(index, plane.juliaRe, plane.juliaIm);
        points.SetZ(index, pointRe, pointIm);
    } else {
        points.SetC(index, pointRe, pointIm);
        points.SetZ(index, start ? pointRe : 0.0, start ? pointIm : 0.0);
    }
    points.SetCount(index, 0);
    if (view.inSet.Holds(row, column)) {
        settled.Settle(index, settling::kNoCycle, static_cast<std::uint32_t>(iterationCount / PointStorage::kStepsPerPass));
    } else {
        settled.MakeLive(index);
    }
}

namespace {

// One orbit's values as the passes read them, from `pairs` (its doubles or FloatExp).
template <class T>
deep_step::ReferenceValues<T> OrbitValues(const ReferenceOrbit& orbit, const T* pairs) {
    // The index of the last value where the orbit has ended; otherwise none is last.
    const std::uint32_t last = orbit.Ended() ? static_cast<std::uint32_t>(orbit.Length() - 1) : 0xFFFFFFFFu;
    return {pairs, orbit.EscapeMargins(), orbit.RebaseBounds(), last, orbit.LoopStart(), orbit.KeepsDifferenceAtEnd()};
}

const double* PairsOf(const ReferenceOrbit& orbit, const double*) { return orbit.Pairs(); }
const FloatExp* PairsOf(const ReferenceOrbit& orbit, const FloatExp*) {
    return orbit.Extended() ? orbit.ExtendedPairs() : nullptr;
}

}  // namespace

template <class T>
deep_step::Orbits<T> PointField::DeepOrbits() const {
    const ReferenceOrbit& start = deep->Reference();
    const ReferenceOrbit& rebase = start.RebaseOrbit();
    return {OrbitValues(start, PairsOf(start, static_cast<const T*>(nullptr))),
            OrbitValues(rebase, PairsOf(rebase, static_cast<const T*>(nullptr)))};
}
template deep_step::Orbits<double> PointField::DeepOrbits<double>() const;
template deep_step::Orbits<FloatExp> PointField::DeepOrbits<FloatExp>() const;

std::size_t PointField::DeepReferenceNeeded(std::uint32_t passes) const {
    if (!deepField) return 0;
    // A point's index is at most the steps it has taken (plus the first, where z starts at c);
    // a pass reads the value one past each of its steps. A Julia set's points need as many of
    // the rebase orbit's.
    const std::size_t wanted =
        static_cast<std::size_t>(iterationCount) + std::size_t{passes} * PointStorage::kStepsPerPass + 2;
    std::size_t needed = 0;
    for (const ReferenceOrbit* orbit : {&deep->Reference(), &deep->Reference().RebaseOrbit()}) {
        if (!orbit->Ended() && wanted > orbit->Length()) needed = std::max(needed, wanted - orbit->Length());
    }
    return needed;
}

void PointField::IterateDeepPasses(std::uint32_t passes) {
    if (passes > 0) IterateDeep(passes, true);
}

void PointField::IterateDeepSinglePasses(std::uint32_t passes) {
    if (passes > 0) IterateDeep(passes, false);
}

const JumpTables* PointField::PreparedJumps() {
    // The largest |dc.re| + |dc.im| of the grid's points: at a corner. A Julia set's points have dc = 0.
    FloatExp dcMax;
    if (!plane.julia) {
        const DeepView& view = deep->view;
        auto larger = [](const FloatExp& a, const FloatExp& b) {
            const FloatExp absA{std::fabs(a.m), a.e}, absB{std::fabs(b.m), b.e};
            return MagnitudeLess(absA, absB) ? absB : absA;
        };
        const FloatExp last = view.spacing * static_cast<double>(kSide - 1);
        dcMax = larger(view.leftOffset, view.leftOffset + last) + larger(view.topOffset, view.topOffset + last);
    }
    // A table serves narrower views too, but far narrower ones are better served by new maps.
    const ReferenceOrbit& start = deep->Reference();
    JumpTables& jumps = deep->jumps;
    const FloatExp& built = jumps.start.DcMax();
    if (jumps.reference != deep->view.reference || MagnitudeLess(built, dcMax) ||
        MagnitudeLess(dcMax, built * (1.0 / 256))) {
        jumps.reference = deep->view.reference;
        jumps.start.Reset(&start, dcMax);
        jumps.rebase.Reset(plane.julia ? &start.RebaseOrbit() : nullptr, dcMax);
    }
    jumps.start.CatchUp();
    jumps.rebase.CatchUp();
    return &jumps;
}

const JumpTables* PointField::JumpsFor(std::uint32_t passes) {
    return passes > 1 || deep->view.extended ? PreparedJumps() : nullptr;
}

LoopTrackArray* PointField::LoopTracks() {
    // The test knows the return maps of the holomorphic formulas about a loop through 0.
    const ReferenceOrbit& reference = deep->Reference();
    const bool holomorphic = plane.formula == Formula::kMandelbrot || plane.formula == Formula::kMultibrot3;
    if (!holomorphic || plane.julia || !reference.KeepsDifferenceAtEnd() || reference.LoopStart() != 0) return nullptr;
    // Made when first needed: no point can have come round a loop that was not yet known (a point
    // never passes the reference's last value), so every track starts fresh.
    if (!deep->loops.Active()) deep->loops.Start(static_cast<std::size_t>(kPoints));
    return &deep->loops;
}

std::uint32_t PointField::LoopLength() const {
    const ReferenceOrbit& reference = deep->Reference();
    return reference.KeepsDifferenceAtEnd() ? static_cast<std::uint32_t>(reference.Length() - 1 - reference.LoopStart()) : 0;
}

namespace {

// Leaves the distinct values of `counts` in increasing order. Where their range is no longer than
// the list, by marking each in a table over it: a call's counts lie within its passes, and a call
// over maps may see a quarter of a million points leave within a few hundred of them (sorting
// those took 4 ms, the second worker waiting through it). Else by sorting.
void KeepDistinctInOrder(std::vector<std::uint32_t>& counts) {
    if (counts.empty()) return;
    const auto [lowest, highest] = std::minmax_element(counts.begin(), counts.end());
    const std::uint32_t least = *lowest, most = *highest;
    const std::size_t span = std::size_t{most - least} + 1;
    if (span > counts.size()) {
        std::sort(counts.begin(), counts.end());
        counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
        return;
    }
    std::vector<std::uint8_t> seen(span, 0);
    for (const std::uint32_t count : counts) seen[count - least] = 1;
    counts.clear();
    for (std::size_t k = 0; k < span; ++k) {
        if (seen[k] != 0) counts.push_back(least + static_cast<std::uint32_t>(k));
    }
}

}  // namespace

void PointField::FinishDeepPass(int leaving, std::uint32_t passes, std::uint32_t longest) {
    int escaped = 0;
    if (leaving > 0) {
        const int first = kPoints - activeCount;
        int write = kPoints - 1;
        for (int p = kPoints - 1; p >= first; --p) {
            const std::int32_t i = activeList[p];
            const std::size_t at = static_cast<std::size_t>(p);
            if (!deep->leaving[at]) {
                if (deep->working.filled && write != p) deep->working.Move(at, static_cast<std::size_t>(write));
                activeList[write--] = i;
                continue;
            }
            if (deep->leaving[at] == 2) {
                settledCount += 1;
                continue;
            }
            escaped += 1;
            points.SetZ(i, deep->leavingZRe[at], deep->leavingZIm[at]);
            const std::uint32_t count = points.Count(i) & kCountMask;
            if (count < minEscape) minEscape = count;
            if (count > maxEscape) maxEscape = count;
            escapeCountsOfLastPasses.push_back(count);
        }
        KeepDistinctInOrder(escapeCountsOfLastPasses);
        for (int p = first; p <= write; ++p) activeList[p] = -1;
        activeCount = kPoints - 1 - write;
        if (escaped > 0) escapeRevision += 1;
    }
    iterationCount += std::int64_t{activeCount == 0 && leaving > 0 ? std::max(longest, 1u) : passes} * PointStorage::kStepsPerPass;
    convergingCount = activeCount + settledCount;
}
