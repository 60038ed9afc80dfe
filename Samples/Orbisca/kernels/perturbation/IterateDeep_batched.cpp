// The batched program's deep pass: six steps a pass, over the workers; then the escaped and
// settled points are dropped from the active list.
#include "DeepPass.h"
#include "DeepStep.h"
#include "PointField.h"

#include <algorithm>

namespace {

// What a vector pass of one point costs, in moves of the passes one point at a time: about 5 ns
// against 8 ns a move when it was set (2 threads, AVX2; a move of a short call is a short jump or
// a step). Since then both got cheaper, the pass more (about 0.4 on AVX-512), but the exports
// chose alike and took the same time with 0.45.
constexpr double kVectorPassInMoves = 0.6;

// The passes one point at a time, with formula F on differences of type T (FloatExp ones, a
// Julia set's, and passes many at once with linear maps).
// Returns how many left the list (escaped or settled); `longest` is raised to the most passes one
// of them ran in the call, and the points' moves are added to `moves`. A point that stops early
// (args.parkAfter) notes the passes it still owes in args.owed.
template <class F, bool kJulia, class T>
int PointByPointRange(const DeepPassArgs& args, const deep_step::Orbits<T>& orbits, DeepPointArrays<T>& points,
                      int begin, int end, std::uint32_t& longest, std::uint64_t& moves) {
    auto advance = [&](int p, std::uint32_t& most, std::uint64_t& made) {
        const std::size_t i = static_cast<std::size_t>(args.list[p]);
        double zRe = 0, zIm = 0;
        deep_step::Outcome outcome;
        const std::uint32_t asked = args.PassesOf(p);
        const std::uint32_t passes = deep_step::AdvanceBlocks<F, kJulia, PointStorage::kStepsPerPass>(
            points.dzRe[i], points.dzIm[i], args.index[i], points.dcRe[i], points.dcIm[i], orbits, args.jumps,
            args.loops ? &args.loops->Of(i) : nullptr, asked, zRe, zIm, outcome, &args.reference, made, args.parkAfter);
        if (args.owed) args.owed[p] = outcome == deep_step::Outcome::kParked ? asked - passes : 0;
        const bool leaves = outcome == deep_step::Outcome::kEscaped || outcome == deep_step::Outcome::kSettled;
        if (leaves) most = std::max(most, args.RanBefore(p) + passes);
        return deep_pass::Finish(args, p, passes, zRe, zIm, outcome);
    };
    int leaving = 0;
    std::uint32_t most = 0;
    std::uint64_t made = 0;
    // Many passes at once make even a short list worth the workers.
    if (static_cast<std::int64_t>(end - begin) * args.passes > deep_pass::kParallelPoints) {
        // Small chunks: the points by a minibrot can take a thousand times the others' steps.
#pragma omp parallel for schedule(dynamic, 64) reduction(+ : leaving, made) reduction(max : most)
        for (int p = begin; p < end; ++p) leaving += advance(p, most, made);
    } else {
        for (int p = begin; p < end; ++p) leaving += advance(p, most, made);
    }
    longest = std::max(longest, most);
    moves += made;
    return leaving;
}

// A call over maps in stages (see StagedRange): a point stops early after this many steps in
// short moves in a row (deep_step::kShortMove: eight passes, one point at a time), and the first
// stint of single steps in vectors is this many passes, doubling from stage to stage up to the
// most (a point that stops again at once pays its short moves again a stint).
constexpr std::uint32_t kParkAfter = 8 * PointStorage::kStepsPerPass;
constexpr std::uint32_t kFirstStint = 16, kLongestStint = 256;

// Folds what a stage did into the active list's records and keeps the points that still owe
// passes, in order; `ran(q)` is the passes the point at stage position q ran in the stage where
// it did not leave. Returns how many are kept.
template <class Ran>
int KeepOwing(DeepStages& stages, int count, DeepPoints& deepPoints, Ran ran) {
    int kept = 0;
    for (int q = 0; q < count; ++q) {
        const std::size_t at = static_cast<std::size_t>(stages.position[q]);
        if (stages.leaving[q] != 0) {
            deepPoints.leaving[at] = stages.leaving[q];
            deepPoints.leavingZRe[at] = stages.leavingZRe[q];
            deepPoints.leavingZIm[at] = stages.leavingZIm[q];
            continue;
        }
        const std::uint32_t passes = ran(q);
        if (stages.owed[q] == passes) continue;  // all run: live
        stages.position[kept] = stages.position[q];
        stages.list[kept] = stages.list[q];
        stages.ranBefore[kept] = stages.ranBefore[q] + passes;
        stages.owed[kept] = stages.owed[q] - passes;
        kept += 1;
    }
    return kept;
}

// Passes many at once over maps for a parameter plane's double differences, in stages. Over maps
// a point crosses the steps where its difference is small against the reference in a few jumps,
// but where only short maps hold or none (the chaotic stretch before it leaves) it moves a few
// steps at a time, one point at a time, which costs several times those steps in vectors: so a
// point that has taken kParkAfter steps in short moves in a row stops at its block's end, and the
// points that stopped take single steps in vectors for a stint of passes, then go over maps
// again, and so on until each has run its passes. Counts are those of maps and single steps as
// ever; only where each takes over changes. Returns how many left the list; `vectorPointPasses`
// counts the passes run in vectors.
template <class F>
int StagedRange(const DeepPassArgs& args, DeepPoints& deepPoints, Formula formula, int first, int end,
                std::uint32_t& longest, std::uint64_t& moves, std::uint64_t& vectorPointPasses) {
    DeepStages& stages = deepPoints.stages;
    stages.Allocate(static_cast<std::size_t>(PointField::kPoints));
    DeepPassArgs overMaps = args;
    overMaps.parkAfter = kParkAfter;
    overMaps.owed = stages.firstOwed.get();
    int leaving = PointByPointRange<F, false>(overMaps, args.reference, deepPoints.plain, first, end, longest, moves);
    int count = 0;
    for (int p = first; p < end; ++p) {
        const std::uint32_t owed = stages.firstOwed[static_cast<std::size_t>(p)];
        if (owed == 0) continue;
        stages.position[count] = p;
        stages.list[count] = args.list[p];
        stages.ranBefore[count] = args.passes - owed;
        stages.owed[count] = owed;
        count += 1;
    }
    // The stages' own lists and records in place of the active list's.
    DeepPassArgs staged = args;
    staged.list = stages.list.get();
    staged.leaving = stages.leaving.get();
    staged.leavingZRe = stages.leavingZRe.get();
    staged.leavingZIm = stages.leavingZIm.get();
    staged.ranBefore = stages.ranBefore.get();
    for (std::uint32_t stint = kFirstStint; count > 0; stint = std::min(2 * stint, kLongestStint)) {
        for (int q = 0; q < count; ++q) stages.passes[q] = std::min(stages.owed[q], stint);
        DeepPassArgs inVectors = staged;
        inVectors.passesOf = stages.passes.get();
        inVectors.loops = nullptr;
        const DeepLanesRun run = ChosenDeepPass(formula, false)(inVectors, 0, count);
        leaving += run.escaped;
        longest = std::max(longest, run.longest);
        vectorPointPasses += run.pointPasses;
        count = KeepOwing(stages, count, deepPoints, [&](int q) { return stages.passes[q]; });
        if (count == 0) break;
        DeepPassArgs again = staged;
        again.passesOf = stages.owed.get();
        again.parkAfter = kParkAfter;
        again.owed = stages.stillOwed.get();
        leaving += PointByPointRange<F, false>(again, args.reference, deepPoints.plain, 0, count, longest, moves);
        count = KeepOwing(stages, count, deepPoints, [&](int q) { return stages.owed[q] - stages.stillOwed[q]; });
    }
    return leaving;
}

}  // namespace

void PointField::IterateDeep(std::uint32_t passes, bool maps) {
    escapeCountsOfLastPasses.clear();
    // A parameter plane's single passes run in vectors, one or many to a call, and so the maps
    // that would carry its points one at a time over a pass below the doubles' range are not
    // asked for; with maps point by point, and so does every pass of a field whose points settle
    // round the reference's loop, and a Julia set's.
    LoopTrackArray* loops = LoopTracks();
    const bool inVectors = !maps && !plane.julia && loops == nullptr;
    IterateDeepPass(passes, inVectors ? nullptr : JumpsFor(maps ? passes : 1), loops);
}

void PointField::IterateDeepPass(std::uint32_t passes, const JumpTables* jumps, LoopTrackArray* loops) {
    DeepPoints& deepPoints = *deep;
    const int first = kPoints - activeCount;
    const bool extended = deepPoints.view.extended, julia = plane.julia;
    // The vector passes of a parameter plane run on the working copy; every other pass on the
    // grid's arrays, brought up to date from it first.
    const bool onWorkingCopy = !julia && jumps == nullptr && loops == nullptr;
    DeepWorkingCopy& working = deepPoints.working;
    // (A filled copy is in the field's form: a set-up, which alone changes it, empties the copy.)
    if (!onWorkingCopy) {
        LetGoOfDeepWorkingCopy();
    } else if (!working.filled) {
        if (extended) {
            working.Fill(activeList.get(), first, kPoints, deepPoints.extended, deepPoints.index,
                         static_cast<std::size_t>(kPoints));
        } else {
            working.Fill(activeList.get(), first, kPoints, deepPoints.plain, deepPoints.index,
                         static_cast<std::size_t>(kPoints));
        }
    }
    DeepPointArrays<double>& differences = onWorkingCopy ? working.points : deepPoints.plain;
    DeepPassArgs args{activeList.get(),
                      differences.dcRe.data(),
                      differences.dcIm.data(),
                      differences.dzRe.data(),
                      differences.dzIm.data(),
                      onWorkingCopy ? working.index.data() : deepPoints.index.data(),
                      points.Counts(),
                      deepPoints.leaving.data(),
                      deepPoints.leavingZRe.data(),
                      deepPoints.leavingZIm.data(),
                      DeepOrbits<double>(),
                      DeepOrbits<FloatExp>(),
                      PointStorage::kStepsPerPass,
                      passes,
                      jumps,
                      loops,
                      settled.Lengths(),
                      settled.Passes(),
                      LoopLength(),
                      static_cast<std::uint32_t>(iterationCount / PointStorage::kStepsPerPass)};
    args.packed = onWorkingCopy;
    if (onWorkingCopy) working.gridBehind = true;
    if (extended) args.extended = &deepPoints.extended;
    if (onWorkingCopy && extended) args.exponents = working.exponents.data();
    std::uint32_t longest = 0;  // the most passes a point that left ran
    std::uint64_t moves = 0;
    lastDeepWork = 0;
    const int leaving = WithFormula(plane.formula, [&](auto formula) {
        using F = decltype(formula);
        if (extended && (julia || jumps || loops)) {
            return julia ? PointByPointRange<F, true>(args, args.extendedReference, deepPoints.extended, first, kPoints,
                                                      longest, moves)
                         : PointByPointRange<F, false>(args, args.extendedReference, deepPoints.extended, first,
                                                       kPoints, longest, moves);
        }
        if (julia) {
            return PointByPointRange<F, true>(args, args.reference, deepPoints.plain, first, kPoints, longest, moves);
        }
        if (jumps) {
            std::uint64_t vectorPointPasses = 0;
            const int left =
                StagedRange<F>(args, deepPoints, plane.formula, first, kPoints, longest, moves, vectorPointPasses);
            lastDeepWork = static_cast<double>(vectorPointPasses) * kVectorPassInMoves;
            return left;
        }
        if (loops) {
            return PointByPointRange<F, false>(args, args.reference, deepPoints.plain, first, kPoints, longest, moves);
        }
        const DeepLanesRun run = ChosenDeepPass(plane.formula, extended)(args, first, kPoints);
        longest = run.longest;
        lastDeepWork = static_cast<double>(run.pointPasses) * kVectorPassInMoves;
        return run.escaped;
    });
    lastDeepWork += static_cast<double>(moves);
    FinishDeepPass(leaving, passes, longest);
}
