// How many passes a deep field runs in one call. A call of many passes lets linear maps carry its
// points over many steps at once, but steps them one point at a time; where the maps carry little
// (points in the chaotic stretch before they leave, or a field just set up) a pass of such a call
// costs several single passes, which run in vectors. The pacing measures both, per live point,
// and runs whichever costs less a pass, trying the other again now and then. A short call of many
// loses to single passes even where longer ones win (a point crosses a few passes in about the
// moves it needs for many), so calls that lose but cost far less a pass than the call before
// them grow on at once. Costs are in one unit throughout: the explorer's are times, the export's
// the calls' work (PointField::LastDeepWork), which keeps its pictures the same from run to run.
#pragma once

#include <cstdint>

class DeepPassPacing {
public:
    // Calls of many grow `growth` times as long while one takes under half its budget: twice in
    // the explorer, whose calls share a frame; an export's, whose budget is a call's work, faster.
    // `steppedPass` is what a pass costs a point that takes its steps one at a time, where the
    // costs' unit makes it known (an export's, in moves; 0: not known). Where the first call of
    // many since a restart cost less than half that a pass, linear maps carried its points (what
    // it cost is mostly their climb up the maps' levels, paid once a call, not once a pass): the
    // next call is as long as the budget holds at what a single pass cost, not at what that short
    // first call cost a pass.
    explicit DeepPassPacing(std::uint32_t growth = 2, double steppedPass = 0)
        : growth(growth), steppedPass(steppedPass) {}

    // The most passes one call runs.
    static constexpr std::uint32_t kMostAtOnce = 1u << 16;
    // After a call of many passes cost more a pass than single passes, single passes run for this
    // many times that call's time before many are tried again: trying costs at most a ninth.
    static constexpr double kSinglesAfterALoss = 8.0;
    // ... unless it cost less a pass than this share of the call of many before it (or it was the
    // first since a restart): then the next call, twice as long, follows at once.
    static constexpr double kFalling = 0.75;

    // A fresh field: its points have not shown how far maps carry them, so calls start at one pass
    // again, with no single passes owed and no trend. What passes cost is kept: it is the best
    // guess for a like view.
    void Restart() {
        atOnce = 1;
        singlesOwed = 0;
        lastManyCost = 0;
        carried = false;
    }

    // Passes for the next call over `live` points: at most `allowed`, and no more than `timeLeft`
    // holds at what a pass of many cost last (`timeLeft` and the costs in one unit of time); 0
    // where not even a single pass fits at what the last one cost (a caller that has run nothing
    // yet runs one anyway, so that the points move on however slow their passes).
    std::uint32_t Next(std::uint32_t allowed, std::int64_t live, double timeLeft) const;

    // Where Next chose single passes, how many to run in one call: those still owed at what one
    // cost last, as far as half of `timeLeft` holds them (at least one, at most `allowed` and
    // kMostSinglesAtOnce; a call is not cut short, and what a pass costs is an estimate).
    std::uint32_t SinglePasses(std::uint32_t allowed, std::int64_t live, double timeLeft) const;
    static constexpr std::uint32_t kMostSinglesAtOnce = 64;

    // Learns from a call that ran `passes` over `live` points in `took`. Calls of many passes
    // grow `growth` times as long while one takes under half `budget` (whether it cost less a pass
    // than single passes or not: longer ones may), and shrink to half when one takes longer.
    void Ran(std::uint32_t passes, std::int64_t live, double took, double budget);
    // Learns from a call of `passes` single passes (as SinglePasses asked) in `took`.
    void RanSingles(std::uint32_t passes, std::int64_t live, double took);

private:
    void Grow();

    std::uint32_t growth;
    double steppedPass;
    std::uint32_t atOnce = 1;  // the passes of the next call of many
    double singleCost = 0;     // a single pass's time a live point (0: not measured yet)
    double manyCost = 0;       // a pass's time a live point in a call of many (0: not measured yet)
    double lastManyCost = 0;   // the same, of the last call of many since a restart (0: none yet)
    double singlesOwed = 0;    // time single passes run before calls of many are tried again
    bool carried = false;      // the first call of many since a restart showed maps carrying its points
};
