// The explorer's point field: 512 x 512 sample points of the plane, each with its orbit value z,
// its c and its escape count, and the active list that keeps the points still iterating at its
// end. The storage and the pass come from the kernel the program is built with. A point found on
// an exact cycle settles (Settling.h): it leaves the active list but still counts as converging,
// and State gives what full iteration would have made of it. A deep field (a view finer than
// doubles resolve) follows each point as its difference from a reference orbit instead
// (kernels/perturbation); it has the same list, counts and escapes. The field's plane (UsePlane)
// gives the formula every pass steps with, and whether the points are c or a Julia set's starts.
#pragma once

#include "PointStorage.h"
#include "Settling.h"
#include "formulas/Plane.h"
#include "kernels/perturbation/DeepPoints.h"
#include "kernels/perturbation/DeepStep.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Where a field's grid lies: the grid point at (row, column) of the field is pixel
// (firstColumn + column, firstRow + row) of a picture `width` x `height` pixels over the
// rectangle, c = x * (right - left) / width + left (likewise for y). The explorer's field is the
// whole 512 x 512 picture; an export's is one tile of a larger one.
struct FieldGrid {
    FieldGrid(double left, double top, double right, double bottom, int width = 512, int height = 512,
              int firstColumn = 0, int firstRow = 0)
        : left(left), top(top), right(right), bottom(bottom), scaleX(1.0 / width), scaleY(1.0 / height),
          firstColumn(firstColumn), firstRow(firstRow) {}

    // c of the field's grid point at (row, column).
    double Re(int column) const { return (firstColumn + column) * (right - left) * scaleX + left; }
    double Im(int row) const { return (firstRow + row) * (bottom - top) * scaleY + top; }

    double left, top, right, bottom;
    double scaleX, scaleY;  // 1 / width, 1 / height
    int firstColumn, firstRow;
};

class PointField {
public:
    static constexpr int kSide = 512;
    static constexpr int kPoints = kSide * kSide;
    static constexpr std::uint32_t kEscaped = 0x80000000u;
    static constexpr std::uint32_t kCountMask = 0x7FFFFFFFu;

    // The plane of the set-ups that follow (the parameter plane of z^2 + c until one is given).
    // In a Julia set every point's c is the Julia constant and its z starts at the grid point;
    // a deep field's plane is its reference's.
    void UsePlane(const Plane& next) { plane = next; }
    const Plane& CurrentPlane() const { return plane; }

    // Rebuilds the whole field over the rectangle of the plane; every point active again.
    void SetupField(double left, double top, double right, double bottom);
    // The same over a grid that may be part of a larger picture.
    void SetupGrid(const FieldGrid& grid);
    // Rebuilds the whole field as a deep one: the grid point at (row, column) lies at the view's
    // top-left offset plus (column, row) spacings from the reference's point. Every point active
    // but those the view knows to lie in the set, which are settled.
    void SetupDeepField(const DeepView& view);
    // Advances every active point by one pass of the kernel and compacts the active list. A deep
    // field's reference must hold what the pass needs (DeepReferenceNeeded() is 0).
    void IterateOrbisca();
    // Advances a deep field by `passes` passes at once: every count comes out as that many single
    // passes would leave it, but a point crosses the steps that linear maps of the reference allow
    // in a few (kernels/perturbation/JumpTable.h). The reference must hold what they need
    // (DeepReferenceNeeded(passes) is 0); the counts of the points that escaped are listed in
    // EscapeCountsOfLastPasses().
    void IterateDeepPasses(std::uint32_t passes);
    // The same as `passes` calls of IterateOrbisca, in one: every step taken (the batched kernel
    // keeps its vectors of points in registers over them all). Below the doubles' range, where a
    // single pass moves over linear maps too, they may cross a pass's end.
    void IterateDeepSinglePasses(std::uint32_t passes);
    const std::vector<std::uint32_t>& EscapeCountsOfLastPasses() const { return escapeCountsOfLastPasses; }
    // The work of the last deep call (IterateOrbisca or IterateDeep*Passes), in moves of one point
    // by the point-by-point passes (a linear map's jump or a single step). Unlike its time it is
    // the same on every machine and under any load, so that choices made by it (the export's
    // pacing) give the same picture every run.
    double LastDeepWork() const { return lastDeepWork; }
    // Whether the field is a deep one, and its reference (null for a direct field).
    bool IsDeep() const { return deepField; }
    bool IsExtended() const { return deepField && deep->view.extended; }
    ReferenceOrbit* DeepReference() const { return deepField ? deep->view.reference.get() : nullptr; }
    const DeepView* Deep() const { return deepField ? &deep->view : nullptr; }
    // Whether a deep set-up below the doubles' range has its FloatExp arrays (the first one makes
    // them; the field keeps them). Arrays made elsewhere (on a worker, which also pays for their
    // first writes) are taken where it has none.
    bool HasExtendedArrays() const { return deep && deep->extended.dcRe.size() >= static_cast<std::size_t>(kPoints); }
    void AdoptExtendedArrays(DeepPointArrays<FloatExp>&& arrays);
    // How many more reference values the next `passes` passes need (0 when it has them, or has
    // ended).
    std::size_t DeepReferenceNeeded(std::uint32_t passes = 1) const;
    // Rebuilds the active list (the points neither escaped nor settled), the settled count and
    // the escape-count range from the points.
    void RelistPoints();
    // Moves every point by (-dx, -dy) grid cells, keeping its whole state, and starts the
    // uncovered rows and columns afresh over the rectangle of the moved view; then relists.
    void ShiftPoints(int dx, int dy, double left, double top, double right, double bottom);
    // The same for a deep field, whose moved view has its top-left grid point at these offsets
    // from the reference's point, and these points known to lie in the set.
    void ShiftDeepPoints(int dx, int dy, const FloatExp& leftOffset, const FloatExp& topOffset, const GridRun& inSet);

    // True once another pass could carry a point's pass count into the escape flag: no point
    // counts more passes than the field has run since its set-up, so the field stops there.
    bool CountsFull() const { return iterationCount / PointStorage::kStepsPerPass >= kCountMask; }

    // The grid (z, c and count of every point), up to date with the last pass; a settled point
    // as it was when it settled.
    const PointStorage& Points() const;
    // The grid for changing points by hand; RelistPoints must follow. A point whose z, c or
    // count is changed must be made live again (MakeLive).
    PointStorage& MutablePoints();

    // The grid point of point i of a direct field, where the point lies in its plane: its c, or
    // in a Julia set the start of its orbit.
    double GridPointRe(int i) const;
    double GridPointIm(int i) const;

    // What every pass so far has made of point i: its z and count, for a settled point carried
    // on along its cycle (at most one cycle of steps).
    struct PointState {
        double zRe, zIm;
        std::uint32_t count;
    };
    PointState State(int i) const;
    bool IsSettled(int i) const { return settled.IsSettled(i); }
    void MakeLive(int i) { settled.MakeLive(i); }

    // The pass variants this machine can run (for the batched kernel one per vector width), the
    // fastest first, and the choice of one; every variant computes the same bits.
    static std::vector<std::string> PassVariants();
    static bool UsePassVariant(const std::string& name);

    std::unique_ptr<std::int32_t[]> activeList;  // point indices; the active ones at the end
    std::int32_t activeCount = 0;       // points still being iterated
    std::int64_t iterationCount = 0;    // iterations applied since the last set-up
    std::int32_t convergingCount = 0;   // active and settled points after the last pass or relist
    std::int32_t settledCount = 0;      // points that left the active list on a cycle
    std::uint32_t minEscape = 0;        // smallest escape count; 0xFFFFFFFF when none
    std::uint32_t maxEscape = 0;        // largest escape count; 0 when none
    // Changes whenever a point may have escaped or the points were rebuilt, moved or changed.
    std::uint64_t escapeRevision = 0;

private:
    // Writes the pass's working copy back into the grid when the grid is behind.
    void Synchronise() const;
    // The same for a deep field's differences and indices (DeepWorkingCopy); and, for whatever is
    // about to change them or the list, leaves the working copy to be filled again.
    void SynchroniseDeep() const;
    void LetGoOfDeepWorkingCopy();

    mutable PointStorage points;
    mutable bool gridBehind = false;  // a pass has run since the grid was last brought up to date
    settling::SettledPoints settled;
    Plane plane;
    FieldGrid grid{-2.05, -1.3, 0.55, 1.3};  // a direct field's, as set up or last shifted

    // The serial kernel's direct pass, and its deep pass on differences of type T, with formula F.
    template <class F>
    void SerialPass();
    template <class F, bool kJulia, class T>
    int SerialDeepPass(DeepPointArrays<T>& differences, const deep_step::Orbits<T>& orbits, const JumpTables* jumps,
                       std::uint32_t passes, std::uint32_t& longest, std::uint64_t& moves);

    // Gives the point at (row, column) the c of that grid point, z as at set-up, count 0, live.
    void StartPoint(PointStorage& storage, int row, int column, const FieldGrid& grid);
    // The same for a deep field: its difference from the reference.
    void StartDeepPoint(int row, int column);
    // Makes the storage, the records and the list those of a fresh field, every point active.
    void ResetField();
    // Moves every point by (-dx, -dy) grid cells and starts the uncovered ones with `start`
    // (row, column); then relists.
    template <class StartFunction>
    void Shift(int dx, int dy, StartFunction start);

    // The deep passes (per kernel), and what follows them: the escaped and settled points (`leaving`
    // of them) leave the list, and the field counts the passes run, up to the last that a point
    // left in where none is left (`longest`: the most passes such a point ran), as passes one at a
    // time would have stopped there.
    void IterateDeep(std::uint32_t passes, bool maps);
    // The batched kernel's call of `passes` passes with the maps and tracks given (null: none).
    void IterateDeepPass(std::uint32_t passes, const JumpTables* jumps, LoopTrackArray* loops);
    void FinishDeepPass(int leaving, std::uint32_t passes, std::uint32_t longest);
    // The linear maps of the field's orbits, built or caught up with the orbits.
    const JumpTables* PreparedJumps();
    // The maps for `passes` passes at once: for many, and for any in views below the doubles'
    // range (their points move one at a time anyway); null for a single pass in doubles, which
    // runs in vectors.
    const JumpTables* JumpsFor(std::uint32_t passes);
    // The points' tracks round the reference's loop where it has ended on one through 0 (null where
    // not, in a Julia set and in the Burning Ship), and the loop's length in steps.
    LoopTrackArray* LoopTracks();
    std::uint32_t LoopLength() const;
    std::vector<std::uint32_t> escapeCountsOfLastPasses;
    double lastDeepWork = 0;
    // The reference's orbits as the passes read them, as doubles or FloatExp (null pairs where
    // the reference keeps no FloatExp values).
    template <class T>
    deep_step::Orbits<T> DeepOrbits() const;
    bool deepField = false;
    std::unique_ptr<DeepPoints> deep;  // a deep field's points; kept for the next deep set-up
};
