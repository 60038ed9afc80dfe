// The points of a deep view, each followed as a difference from the reference orbit: its offset
// from the reference's c (dc; 0 in a Julia set), the difference of its z from the reference's
// (dz) and its index into the reference; the count and the escaped z stay in the field's grid. Views below the
// doubles' range keep dc and dz as FloatExp instead. Indexed like the grid.
#pragma once

#include "CacheLineArray.h"
#include "DeepStep.h"
#include "FloatExp.h"
#include "JumpTable.h"
#include "LoopTrackArray.h"
#include "ReferenceOrbit.h"
#include "ScaledUnits.h"

#include <cstdint>
#include <memory>
#include <vector>

// A run of grid points along one row: columns begin..end-1 of `row` (none where begin == end).
struct GridRun {
    int row = 0, begin = 0, end = 0;
    bool Holds(int pointRow, int column) const { return pointRow == row && column >= begin && column < end; }
};

// Where a deep field lies: its reference, the offset of its top-left grid point from the
// reference's point, and the spacing of the grid; and the grid points known to lie in the set
// without iterating them, which settle at once.
struct DeepView {
    std::shared_ptr<ReferenceOrbit> reference;
    FloatExp leftOffset, topOffset;
    FloatExp spacing;
    bool extended = false;  // differences as FloatExp
    GridRun inSet;
};

template <class T>
struct DeepPointArrays {
    CacheLineArray<T> dcRe, dcIm, dzRe, dzIm;

    // Sized for `points` (the values are left for the set-up to give).
    void Allocate(std::size_t points) {
        for (CacheLineArray<T>* array : {&dcRe, &dcIm, &dzRe, &dzIm}) array->resize(points);
    }
    void Copy(std::size_t from, std::size_t to) {
        for (CacheLineArray<T>* array : {&dcRe, &dcIm, &dzRe, &dzIm}) (*array)[to] = (*array)[from];
    }
};

// The vector passes' working copy of a parameter plane's differences (DeepPass.h): the active
// points' dc, dz and index packed along the active list, so that a pass loads and stores whole
// vectors of them where through the list it moves them one lane at a time. Below the doubles'
// range (`scaled`) it holds them in the vector pass's units (ScaledUnits.h): w and c in the arrays
// of dz and dc, and each point's exponent s, so that a call neither takes them into units nor
// back out. The list's compaction moves it along. The grid's arrays are brought up to date from
// it before anything else reads or runs them, and it is filled again from them where a vector
// pass finds it empty; the counts stay in the grid.
struct DeepWorkingCopy {
    static constexpr int kFillAlone = 16384;  // fills of more points than this run over the workers

    DeepPointArrays<double> points;
    CacheLineArray<std::int64_t> exponents;  // where `scaled`: each point's s
    CacheLineArray<std::uint32_t> index;
    bool filled = false;      // it holds the active points of the list as it stands
    bool scaled = false;      // in units of 2^s (from FloatExp differences)
    bool gridBehind = false;  // a pass has run on it since the grid's arrays were last written

    // The list positions first..end from the grid's arrays (sized for `positions` positions).
    void Fill(const std::int32_t* list, int first, int end, const DeepPointArrays<double>& grid,
              const CacheLineArray<std::uint32_t>& gridIndex, std::size_t positions) {
        points.Allocate(positions);
        index.resize(positions);
        for (int p = first; p < end; ++p) {
            const std::size_t i = static_cast<std::size_t>(list[p]), at = static_cast<std::size_t>(p);
            points.dcRe[at] = grid.dcRe[i];
            points.dcIm[at] = grid.dcIm[i];
            points.dzRe[at] = grid.dzRe[i];
            points.dzIm[at] = grid.dzIm[i];
            index[at] = gridIndex[i];
        }
        Filled(false);
    }
    // The same from FloatExp differences, taken into each point's units.
    void Fill(const std::int32_t* list, int first, int end, const DeepPointArrays<FloatExp>& grid,
              const CacheLineArray<std::uint32_t>& gridIndex, std::size_t positions) {
        using scaled_units::InUnits;
        points.Allocate(positions);
        exponents.resize(positions);
        index.resize(positions);
        // Taking every point into its units comes in the frame after each set-up below the doubles'
        // range (every frame of a held zoom): over the workers.
#ifdef _OPENMP  // (the files that never fill it are built without OpenMP)
#pragma omp parallel for schedule(static) if (end - first > kFillAlone)
#endif
        for (int p = first; p < end; ++p) {
            const std::size_t i = static_cast<std::size_t>(list[p]), at = static_cast<std::size_t>(p);
            const std::int64_t e = scaled_units::UnitsOf(grid.dzRe[i], grid.dzIm[i], grid.dcRe[i], grid.dcIm[i]);
            exponents[at] = e;
            points.dcRe[at] = InUnits(grid.dcRe[i], e);
            points.dcIm[at] = InUnits(grid.dcIm[i], e);
            points.dzRe[at] = InUnits(grid.dzRe[i], e);
            points.dzIm[at] = InUnits(grid.dzIm[i], e);
            index[at] = gridIndex[i];
        }
        Filled(true);
    }
    // Writes what the passes changed (dz and the index) of list positions first..end back.
    void WriteBack(const std::int32_t* list, int first, int end, DeepPointArrays<double>& grid,
                   CacheLineArray<std::uint32_t>& gridIndex) {
        for (int p = first; p < end; ++p) {
            const std::size_t i = static_cast<std::size_t>(list[p]), at = static_cast<std::size_t>(p);
            grid.dzRe[i] = points.dzRe[at];
            grid.dzIm[i] = points.dzIm[at];
            gridIndex[i] = index[at];
        }
        gridBehind = false;
    }
    // The same out of each point's units (dc never changes: the grid's stays as it is).
    void WriteBack(const std::int32_t* list, int first, int end, DeepPointArrays<FloatExp>& grid,
                   CacheLineArray<std::uint32_t>& gridIndex) {
        for (int p = first; p < end; ++p) {
            const std::size_t i = static_cast<std::size_t>(list[p]), at = static_cast<std::size_t>(p);
            grid.dzRe[i] = FloatExp::Of(points.dzRe[at], exponents[at]);
            grid.dzIm[i] = FloatExp::Of(points.dzIm[at], exponents[at]);
            gridIndex[i] = index[at];
        }
        gridBehind = false;
    }
    // Follows the list's compaction: position `from`'s point now stands at `to`.
    void Move(std::size_t from, std::size_t to) {
        points.Copy(from, to);
        if (scaled) exponents[to] = exponents[from];
        index[to] = index[from];
    }

private:
    void Filled(bool inUnits) {
        filled = true;
        scaled = inUnits;
        gridBehind = false;
    }
};

// A call of many passes over linear maps, run in stages (IterateDeep_batched.cpp): the points
// that stopped early where no map held, by stage position. Where each stands in the active list
// and the grid, the passes it ran in the call and still owes, those of the stage, and what the
// stage left (its leave flag and z; the passes still owed after a stage over maps). `firstOwed`
// is the first stage's record of the passes still owed, by active-list position.
// The arrays are not cleared when made: each value is written before it is read, and memory
// written for the first time is slow (a page fault a page), so only the pages of the records a
// call uses are paid for, not the whole grid's 12 MB in the first call's frame.
struct DeepStages {
    std::unique_ptr<std::int32_t[]> position, list;
    std::unique_ptr<std::uint32_t[]> ranBefore, owed, passes, stillOwed, firstOwed;
    std::unique_ptr<std::uint8_t[]> leaving;
    std::unique_ptr<double[]> leavingZRe, leavingZIm;
    std::size_t size = 0;

    // Sized for `points` (made when a call first runs in stages).
    void Allocate(std::size_t points) {
        if (size >= points) return;
        for (std::unique_ptr<std::int32_t[]>* array : {&position, &list}) array->reset(new std::int32_t[points]);
        for (std::unique_ptr<std::uint32_t[]>* array : {&ranBefore, &owed, &passes, &stillOwed, &firstOwed}) {
            array->reset(new std::uint32_t[points]);
        }
        leaving.reset(new std::uint8_t[points]);
        leavingZRe.reset(new double[points]);
        leavingZIm.reset(new double[points]);
        size = points;
    }
};

// A deep view's grid offsets from the reference's point along each axis: column k's real part
// and row k's imaginary part, as FloatExp (views below the doubles' range) and as doubles. Worked
// out once a set-up or pan, not once a point: below the doubles' range a point's offsets in
// FloatExp cost more than the rest of its set-up.
struct GridOffsets {
    std::vector<FloatExp> columns, rows;  // empty in the doubles' range
    std::vector<double> plainColumns, plainRows;

    // For a grid of `side` points a side; in the doubles' range from the offsets rounded first.
    void Set(const DeepView& view, int side) {
        const std::size_t n = static_cast<std::size_t>(side);
        plainColumns.resize(n);
        plainRows.resize(n);
        columns.resize(view.extended ? n : 0);
        rows.resize(view.extended ? n : 0);
        if (view.extended) {
            for (std::size_t k = 0; k < n; ++k) {
                columns[k] = view.leftOffset + view.spacing * static_cast<double>(k);
                rows[k] = view.topOffset + view.spacing * static_cast<double>(k);
                plainColumns[k] = columns[k].ToDouble();
                plainRows[k] = rows[k].ToDouble();
            }
            return;
        }
        const double left = view.leftOffset.ToDouble(), top = view.topOffset.ToDouble(), spacing = view.spacing.ToDouble();
        for (std::size_t k = 0; k < n; ++k) {
            plainColumns[k] = left + spacing * static_cast<double>(k);
            plainRows[k] = top + spacing * static_cast<double>(k);
        }
    }
};

struct DeepPoints {
    DeepView view;
    double referenceRe = 0, referenceIm = 0;  // the reference's point, rounded
    GridOffsets offsets;                       // the view's grid about the reference's point
    DeepPointArrays<double> plain;        // while the view's numbers fit doubles
    DeepPointArrays<FloatExp> extended;   // below that
    CacheLineArray<std::uint32_t> index;  // into the reference orbit (DeepStep.h)
    DeepWorkingCopy working;              // for the vector passes of a parameter plane
    JumpTables jumps;                     // for passes many at once
    LoopTrackArray loops;                 // where the reference ends on a loop: for settling
    // By list position: set by a pass for the points that escaped (1, with their z) or settled (2).
    CacheLineArray<std::uint8_t> leaving;
    CacheLineArray<double> leavingZRe, leavingZIm;
    DeepStages stages;  // for calls of many passes over maps in parameter planes' doubles

    const ReferenceOrbit& Reference() const { return *view.reference; }
};
