// The explorer's point field: 512 x 512 sample points of the plane, each with its orbit value z,
// its c and its escape count, and the active list that keeps the points still iterating at its
// end. The storage and the pass come from the kernel the program is built with.
#pragma once

#include "PointStorage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PointField {
public:
    static constexpr int kSide = 512;
    static constexpr int kPoints = kSide * kSide;
    static constexpr std::uint32_t kEscaped = 0x80000000u;
    static constexpr std::uint32_t kCountMask = 0x7FFFFFFFu;

    // Rebuilds the whole field over the rectangle of the plane; every point active again.
    void SetupField(double left, double top, double right, double bottom);
    // Advances every active point by one pass of the kernel and compacts the active list.
    void IterateOrbisca();
    // Rebuilds the active list and the escape-count range from the points.
    void RelistPoints();
    // Moves every point by (-dx, -dy) grid cells, keeping its whole state, and starts the
    // uncovered rows and columns afresh over the rectangle of the moved view; then relists.
    void ShiftPoints(int dx, int dy, double left, double top, double right, double bottom);

    // True once another pass could carry a point's pass count into the escape flag: no point
    // counts more passes than the field has run since its set-up, so the field stops there.
    bool CountsFull() const { return iterationCount / PointStorage::kStepsPerPass >= kCountMask; }

    // The grid (z, c and count of every point), up to date with the last pass.
    const PointStorage& Points() const;
    // The grid for changing points by hand; RelistPoints must follow.
    PointStorage& MutablePoints();

    // The pass variants this machine can run (for the batched kernel one per vector width), the
    // fastest first, and the choice of one; every variant computes the same bits.
    static std::vector<std::string> PassVariants();
    static bool UsePassVariant(const std::string& name);

    std::unique_ptr<std::int32_t[]> activeList;  // point indices; the active ones at the end
    std::int32_t activeCount = 0;       // points still being iterated
    std::int64_t iterationCount = 0;    // iterations applied since the last set-up
    std::int32_t convergingCount = 0;   // active points after the last pass or relist
    std::uint32_t minEscape = 0;        // smallest escape count; 0xFFFFFFFF when none
    std::uint32_t maxEscape = 0;        // largest escape count; 0 when none

private:
    // Writes the pass's working copy back into the grid when the grid is behind.
    void Synchronise() const;

    mutable PointStorage points;
    mutable bool gridBehind = false;  // a pass has run since the grid was last brought up to date

    // Gives the point at (row, column) the c of that grid cell of the rectangle, z as at
    // set-up and count 0.
    static void StartPoint(PointStorage& storage, int row, int column, double left, double top,
                           double right, double bottom);
};
