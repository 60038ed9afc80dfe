// The deep passes' pacing: single passes or many at once, whichever costs less a pass.
#include "DeepPassPacing.h"

#include <gtest/gtest.h>

namespace {

constexpr double kBudget = 1000;     // a frame's time, in the tests' unit
constexpr double kNoLimit = 1e300;   // as much time as any call takes
constexpr std::int64_t kLive = 100;  // live points

// Runs the pacing's next call at `singleCost` and `manyCost` a pass and live point; returns its passes.
std::uint32_t RunCall(DeepPassPacing& pacing, double singleCost, double manyCost, double timeLeft = kNoLimit,
                      double budget = kBudget) {
    const std::uint32_t passes = pacing.Next(1000000, kLive, timeLeft);
    const double cost = passes == 1 ? singleCost : manyCost;
    pacing.Ran(passes, kLive, cost * passes * kLive, budget);
    return passes;
}

TEST(DeepPassPacingTest, CallsOfManyGrowWhileTheyCostLessAPass) {
    DeepPassPacing pacing;
    EXPECT_EQ(RunCall(pacing, 0.01, 0.001), 1u);  // a fresh field starts with one pass
    std::uint32_t last = 1;
    for (int call = 0; call < 6; ++call) {
        const std::uint32_t passes = RunCall(pacing, 0.01, 0.001);
        EXPECT_EQ(passes, last * 2);
        last = passes;
    }
    pacing.Restart();
    EXPECT_EQ(pacing.Next(1000000, kLive, kNoLimit), 1u);
}

// An export's pacing: calls of many jump to as many passes as the budget holds at the last one's
// cost, then stay there.
TEST(DeepPassPacingTest, CallsGrowByTheirFactorUpToWhatTheTimeLeftHolds) {
    DeepPassPacing pacing(DeepPassPacing::kMostAtOnce);
    const double single = 0.01, many = 0.001;  // a pass of many: 0.1 for the live points
    RunCall(pacing, single, many);
    EXPECT_EQ(RunCall(pacing, single, many, 50), 2u);
    // 50 of time left holds 500 passes (0.1 each): every call from then on.
    EXPECT_EQ(RunCall(pacing, single, many, 50), 500u);
    EXPECT_EQ(RunCall(pacing, single, many, 50), 500u);
    // Growth by 16: from the two, 32 then 512.
    DeepPassPacing sixteen(16);
    RunCall(sixteen, single, many);
    RunCall(sixteen, single, many);
    EXPECT_EQ(RunCall(sixteen, single, many), 32u);
    EXPECT_EQ(RunCall(sixteen, single, many), 512u);
}

// Where the costs' unit tells what a pass taken step by step costs (an export's, 6 moves), a
// first call of many that cost less than half that a pass was carried by maps: the next call is
// as long as the budget holds at a single pass's cost. One that cost more goes on by its own cost.
TEST(DeepPassPacingTest, AFirstCallOfManyThatMapsCarriedIsFollowedByOneSizedAtASinglePassesCost) {
    const double single = 0.6, steppedPass = 6, work = 6000;  // a call's work, its budget too
    for (const double probe : {2.0, 4.0}) {
        SCOPED_TRACE("the first call of many at " + std::to_string(probe) + " a pass");
        DeepPassPacing pacing(DeepPassPacing::kMostAtOnce, steppedPass);
        ASSERT_EQ(RunCall(pacing, single, probe, work, work), 1u);
        ASSERT_EQ(RunCall(pacing, single, probe, work, work), 2u);
        // The work holds 100 passes over the live points at the single pass's 0.6, 15 at 4.
        EXPECT_EQ(pacing.Next(1000000, kLive, work), probe == 2.0 ? 100u : 15u);
    }
    // Only the first call of many since a restart shows that: the one after it, at 0.3 a pass,
    // is followed by 200.
    DeepPassPacing pacing(DeepPassPacing::kMostAtOnce, steppedPass);
    RunCall(pacing, single, 2.0, work, work);
    RunCall(pacing, single, 2.0, work, work);
    ASSERT_EQ(RunCall(pacing, single, 0.3, work, work), 100u);
    EXPECT_EQ(pacing.Next(1000000, kLive, work), 200u);
    // Without a stepped pass's cost, the call's own cost decides: 30 passes at 2.
    DeepPassPacing unknown(DeepPassPacing::kMostAtOnce);
    RunCall(unknown, single, 2.0, work, work);
    RunCall(unknown, single, 2.0, work, work);
    EXPECT_EQ(unknown.Next(1000000, kLive, work), 30u);
}

TEST(DeepPassPacingTest, WhereManyCostMoreSinglePassesRunForEightTimesTheirTimeThenLongerOnesAreTried) {
    DeepPassPacing pacing;
    const double single = 0.01, many = 0.04;
    RunCall(pacing, single, many);                    // a single pass: its cost
    // Two at once cost four times as much a pass; the first call of many since the set-up has no
    // call before it to show a trend, so twice as many follow at once.
    ASSERT_EQ(RunCall(pacing, single, many), 2u);
    ASSERT_EQ(RunCall(pacing, single, many), 4u);     // as dear a pass as the two: no longer on its way
    // The four cost 4 * 0.04 * kLive = 16; single passes cost 1 each: 128 of them follow, each
    // where the time left holds it.
    EXPECT_EQ(pacing.Next(1000000, kLive, 0.5), 0u);
    int singles = 0;
    std::uint32_t passes = 0;
    while ((passes = RunCall(pacing, single, many)) == 1) ++singles;
    EXPECT_EQ(singles, 128);
    EXPECT_EQ(passes, 8u);  // twice as long as the call that lost
}

TEST(DeepPassPacingTest, SinglePassesOwedRunManyInOneCall) {
    DeepPassPacing pacing;
    const double single = 0.01, many = 0.04;
    EXPECT_EQ(pacing.SinglePasses(1000000, kLive, kNoLimit), 1u);  // nothing owed: one
    RunCall(pacing, single, many);
    RunCall(pacing, single, many);
    RunCall(pacing, single, many);  // four at once lost: 128 single passes owed, as above
    ASSERT_EQ(pacing.Next(1000000, kLive, kNoLimit), 1u);
    EXPECT_EQ(pacing.SinglePasses(10, kLive, kNoLimit), 10u);    // no more than allowed
    EXPECT_EQ(pacing.SinglePasses(1000000, kLive, 11), 5u);      // nor than half the time left holds (1 each)
    // At most kMostSinglesAtOnce a call, each call paid for as that many single passes.
    std::uint32_t calls = 0, singles = 0;
    while (pacing.Next(1000000, kLive, kNoLimit) == 1) {
        const std::uint32_t passes = pacing.SinglePasses(1000000, kLive, kNoLimit);
        EXPECT_LE(passes, DeepPassPacing::kMostSinglesAtOnce);
        pacing.RanSingles(passes, kLive, single * passes * kLive);
        calls += 1;
        singles += passes;
    }
    EXPECT_EQ(singles, 128u);
    EXPECT_EQ(calls, 2u);
    EXPECT_EQ(pacing.Next(1000000, kLive, kNoLimit), 8u);  // then twice as long as the call that lost
}

TEST(DeepPassPacingTest, CallsThatLoseButCostFarLessAPassThanTheLastGrowOnAtOnce) {
    DeepPassPacing pacing;
    RunCall(pacing, 0.01, 0.08);
    ASSERT_EQ(RunCall(pacing, 0.01, 0.08), 2u);
    // Each call twice as long costs 0.7 of the last a pass (under 3/4), though more than a single
    // pass: no single passes come between them.
    EXPECT_EQ(RunCall(pacing, 0.01, 0.056), 4u);
    EXPECT_EQ(RunCall(pacing, 0.01, 0.0392), 8u);
    EXPECT_EQ(RunCall(pacing, 0.01, 0.03), 16u);  // 0.77 of the last: single passes come next
    EXPECT_EQ(RunCall(pacing, 0.01, 0.03), 1u);
    // A restart forgets the trend with the field.
    pacing.Restart();
    RunCall(pacing, 0.01, 0.08);
    EXPECT_EQ(RunCall(pacing, 0.01, 0.08), 2u);
    EXPECT_EQ(RunCall(pacing, 0.01, 0.08), 4u);
}

TEST(DeepPassPacingTest, ACallRunsNoMorePassesThanTheTimeLeftHolds) {
    DeepPassPacing pacing;
    RunCall(pacing, 0.01, 0.001);
    RunCall(pacing, 0.01, 0.001);  // two at once: 0.001 a pass and live point, 0.1 a pass
    RunCall(pacing, 0.01, 0.001);  // four
    // 0.35 of time left holds three passes of many (0.1 each), though eight are due; 0.15 holds
    // one, but a call of one pass is a single pass, which costs 1: nothing fits.
    EXPECT_EQ(pacing.Next(1000000, kLive, 0.35), 3u);
    EXPECT_EQ(pacing.Next(1000000, kLive, 0.15), 0u);
    EXPECT_EQ(pacing.Next(5, kLive, kNoLimit), 5u);  // nor more than allowed
}

TEST(DeepPassPacingTest, ACallOverTheBudgetHalvesTheNext) {
    DeepPassPacing pacing;
    RunCall(pacing, 10, 1);
    ASSERT_EQ(RunCall(pacing, 10, 1), 2u);
    // Four passes of many at 3 a pass and live point take 1,200: over the budget of 1,000.
    ASSERT_EQ(RunCall(pacing, 10, 3), 4u);
    EXPECT_EQ(pacing.Next(1000000, kLive, kNoLimit), 2u);
}

}  // namespace
