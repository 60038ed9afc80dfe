// The points of an export, computed a tile at a time by the explorer's own field and kernel: the
// picture's pixel (x, y) is the grid point of the view whose spacing makes the shorter side span
// the view's two half-extents, centred on the view's centre. Where doubles resolve that grid,
// every tile is a direct field over the picture's own grid (so the tiling changes no bit of it,
// and a 512 x 512 picture is the explorer's field); finer, each tile is a deep field with a
// reference near it.
#pragma once

#include "DeepPassPacing.h"
#include "ExactView.h"
#include "PointField.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

// What a tile's passes came to.
struct TileRun {
    std::int64_t passes = 0;  // passes run
    bool finished = false;    // no point left iterating (or the counts full): more passes change nothing
    std::vector<std::int64_t> escapePasses;  // the passes after which some point had newly escaped, ascending
};

class TiledRender {
public:
    // Tiles of `tileSide` pixels (at most the field's 512), in `plane`.
    TiledRender(int width, int height, const ExactView& view, int tileSide, const Plane& plane = Plane{});

    int Tiles() const { return tilesAcross * tilesDown; }
    int TilesAcross() const { return tilesAcross; }
    // The pixels of tile k (row by row of tiles): its first column and row, and its size.
    struct TileRect {
        int x, y, width, height;
    };
    TileRect Tile(int k) const;
    // Computes tile k: sets the field up and runs `passes` passes (fewer where it finishes first),
    // or, with `passes` 0, until the tile alone meets the stopping rule of SettledPassCount at a
    // pass count of at least `atLeast`. After each pass `afterPass` is told how many passes ran
    // and how many points are still iterating, and stops the tile by returning false: RunTile
    // then returns false, the field keeping what was computed.
    bool RunTile(int k, std::int64_t passes, TileRun& run,
                 const std::function<bool(std::int64_t passes, std::int32_t iterating)>& afterPass,
                 std::int64_t atLeast = 0);
    // The field of the last tile: its point (row, column) is the tile's pixel (column, row).
    const PointField& Field() const { return field; }
    // The most iterations a tile ran, the steps of all points of all tiles run so far, and the
    // seconds their passes took.
    std::int64_t Iterations() const { return iterations; }
    double PointSteps() const { return pointSteps; }
    double PassSeconds() const { return passSeconds; }

    // The stopping rule of an export until settled, over the passes after which some point
    // escaped (complete at least up to the answer): the first pass count of at least
    // kLeastPasses after whose last half no point escaped (passes - last escape > passes / 2).
    // Decided for the whole picture, so that the tiling never shows.
    static std::int64_t SettledPassCount(const std::set<std::int64_t>& escapePasses);
    static constexpr std::int64_t kLeastPasses = 1000;

private:
    // An export's calls have no frame to fit in: the pacing's costs are the calls' work
    // (PointField::LastDeepWork, in moves), and so is its budget, the most work a call of many
    // takes (some 0.15 s on two cores), so that progress and cancellation, which come between
    // calls, keep coming. Within it a call of many runs as many passes as that work holds at what
    // the last one cost a pass (kCallGrowth lets it grow that far at once): every call's end costs
    // each point the jumps that climb to the maps' longest and come down to its last pass again.
    static constexpr double kCallWork = 0x1p25;
    static constexpr std::uint32_t kCallGrowth = DeepPassPacing::kMostAtOnce;
    // Nor does a call take a reference that goes on past this many times its length, so that a
    // tile whose points all leave early never pays for a far longer reference than they needed.
    static constexpr std::int64_t kReferenceGrowth = 8;
    static constexpr double kNoLimit = 1e300;
    // The most passes a call may run before the reference would have to grow past
    // kReferenceGrowth times its length (no bound where it has ended).
    std::int64_t PassesTheReferenceAllows() const;
    // The next call of a tile: how many passes, and whether linear maps carry its points over
    // them or every step is taken (single passes, as many as the pacing owes them in one call).
    struct Call {
        std::uint32_t passes;
        bool maps;
    };
    // One pass for a direct tile; for a deep one as many as may run (see RunTile) with maps, or
    // single passes, whichever the pacing finds cheaper.
    Call NextCall(std::int64_t passes, std::int64_t least, const TileRun& run);

    int width, height, tileSide, tilesAcross, tilesDown;
    ExactView view;  // with the half-extent of the field's grid spacing (512 spacings across)
    bool deep;
    double left = 0, top = 0, right = 0, bottom = 0;  // the picture's rectangle, for direct tiles
    PointField field;
    std::shared_ptr<ReferenceOrbit> reference;
    // Single passes or many at once, whichever costs less work (a pass taken step by step costs
    // kStepsPerPass moves).
    DeepPassPacing pacing{kCallGrowth, PointStorage::kStepsPerPass};
    std::int64_t iterations = 0;
    double pointSteps = 0;
    double passSeconds = 0;
};
