// The explorer's start-up view and its per-frame iteration budget. The virtual counter stands
// still during the budget, as on an infinitely fast machine.
#include "OrbiscaApp.h"
#include "support/ReferenceOrbit.h"
#include "testing/platform_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

TEST(OrbiscaAppTest, InitSetsTheHomeView) {
    OrbiscaApp app;
    app.Init(1, nullptr);
    EXPECT_EQ(app.centreX, -0.75);
    EXPECT_EQ(app.centreY, 0.0);
    EXPECT_EQ(app.halfExtentX, 1.3);
    EXPECT_EQ(app.halfExtentY, 1.3);
    EXPECT_FALSE(app.dragging);
    EXPECT_EQ(app.field.Points().CRe(0), -2.05);
    EXPECT_EQ(app.field.Points().CIm(0), -1.3);
    EXPECT_EQ(app.field.activeCount, PointField::kPoints);
}

TEST(OrbiscaAppTest, BudgetRunsAtMostAHundredPassesAFrame) {
    platform::testing::SetVirtualCounter(1000);
    OrbiscaApp app;
    app.Init(1, nullptr);
    EXPECT_EQ(app.RunIterationBudget(), 100);
    EXPECT_EQ(app.field.iterationCount, 100 * PointStorage::kStepsPerPass);
    app.FrameMove(0.0f);
    EXPECT_EQ(app.field.iterationCount, 200 * PointStorage::kStepsPerPass);
}

TEST(OrbiscaAppTest, BudgetRunsNoPassOnceTheFieldIsFinished) {
    platform::testing::SetVirtualCounter(1000);
    OrbiscaApp app;
    app.Init(1, nullptr);
    app.field.SetupField(2.0, 2.0, 3.0, 3.0);  // everything escapes in the first pass
    EXPECT_EQ(app.RunIterationBudget(), 1);
    EXPECT_EQ(app.RunIterationBudget(), 0);
    // A fresh field always gets passes, though the converging count is still 0.
    app.field.SetupField(2.0, 2.0, 3.0, 3.0);
    ASSERT_EQ(app.field.convergingCount, 0);
    EXPECT_EQ(app.RunIterationBudget(), 1);
}

TEST(OrbiscaAppTest, BudgetEndsAfter25MillisecondsOnARunningClock) {
    platform::testing::SetVirtualCounter(1000, 10000);  // every read of the clock is 1 ms later
    OrbiscaApp app;
    app.Init(1, nullptr);
    const int passes = app.RunIterationBudget();
    platform::testing::SetVirtualCounter(1000);
    EXPECT_GE(passes, 1);
    EXPECT_LE(passes, 25) << "each pass reads the clock at least once";
}

// No point counts more passes than the field has run, so the field stops before any count could
// carry into the escape flag; the status shows the 64-bit iteration count.
TEST(OrbiscaAppTest, PassCountsStopBeforeTheEscapeFlag) {
    platform::testing::SetVirtualCounter(1000);
    OrbiscaApp app;
    app.Init(1, nullptr);
    const int inside = 256 * PointField::kSide + 352;  // c = (-0.2625, 0), in the main cardioid
    app.field.IterateOrbisca();
    app.field.MutablePoints().SetCount(inside, PointField::kCountMask - 1);
    app.field.RelistPoints();
    app.field.iterationCount = std::int64_t{PointField::kCountMask - 1} * PointStorage::kStepsPerPass;
    EXPECT_EQ(app.RunIterationBudget(), 1);
    EXPECT_EQ(app.field.Points().Count(inside), PointField::kCountMask) << "still converging";
    EXPECT_EQ(app.RunIterationBudget(), 0);
    EXPECT_EQ(app.field.Points().Count(inside), PointField::kCountMask);
    const std::string iterations = std::to_string(std::int64_t{PointField::kCountMask} * PointStorage::kStepsPerPass);
    EXPECT_EQ(app.StatusLine(), "Center: (-0.75,0) Zoom: 1x Iterations: " + iterations);
}

TEST(OrbiscaAppTest, StatusLinesShowTheViewTheConvergingShareAndThePointUnderTheMouse) {
    platform::testing::SetVirtualCounter(1000);
    OrbiscaApp app;
    app.Init(1, nullptr);
    EXPECT_EQ(app.StatusLine(), "Center: (-0.75,0) Zoom: 1x Iterations: 0");
    app.halfExtentX = app.halfExtentY = 1.3 * 0.85;
    app.centreX = 0.25;
    app.centreY = -0.125;
    app.field.iterationCount = 42;
    EXPECT_EQ(app.StatusLine(), "Center: (0.25,-0.125) Zoom: 1.17647x Iterations: 42");

    // A quarter of the points escaped: three quarters converge.
    for (int i = 0; i < PointField::kPoints / 4; ++i) app.field.MutablePoints().SetCount(i, PointField::kEscaped | 1);
    app.field.RelistPoints();
    EXPECT_EQ(app.ConvergingLine(), "Converging: 196608 (75.0%)");

    // The picture's centre pixel at the home view is c = (-0.75, 0); z is as set up.
    app.centreX = -0.75, app.centreY = 0.0, app.halfExtentX = app.halfExtentY = 1.3;
    app.field.SetupField(-2.05, -1.3, 0.55, 1.3);
    const std::string z = PointStorage::kStepsPerPass == 6 ? "z=(-0.75,0) |z|=0.75" : "z=(0,0) |z|=0";
    EXPECT_EQ(app.ProbeLine(60 + 256, 40 + 256), "c=(-0.75,0) -> " + z);
    EXPECT_EQ(app.ProbeLine(59, 40 + 256), "") << "left of the picture";
    EXPECT_EQ(app.ProbeLine(60 + 512, 40), "") << "right of the picture";
}

// c = -1.3125 lies in the period-4 bulb: its orbit lands on an exact cycle of four steps and the
// point settles. The probe line then shows z as full iteration would have it, pass after pass
// (with six steps a pass the cycle's phase changes from pass to pass).
TEST(OrbiscaAppTest, TheProbeShowsASettledPointsZAsFullIterationGivesIt) {
    platform::testing::SetVirtualCounter(1000);
    OrbiscaApp app;
    app.Init(1, nullptr);
    app.centreX = -1.0, app.centreY = 0.0, app.halfExtentX = app.halfExtentY = 0.5;
    app.field.SetupField(-1.5, -0.5, -0.5, 0.5);
    const int column = 96, row = 256, index = row * PointField::kSide + column;
    ASSERT_EQ(app.field.Points().CRe(index), -1.3125);
    const testsupport::Kernel kernel =
        PointStorage::kStepsPerPass == 6 ? testsupport::Kernel::Batched : testsupport::Kernel::Serial;
    testsupport::ReferencePoint reference(kernel, -1.3125, 0.0);
    for (int pass = 1; pass <= 3000; ++pass) {
        app.field.IterateOrbisca();
        reference.Pass(kernel);
        if (pass < 2990) continue;
        ASSERT_TRUE(app.field.IsSettled(index)) << "pass " << pass;
        char expected[128];
        std::snprintf(expected, sizeof expected, "c=(%g,%g) -> z=(%g,%g) |z|=%g", -1.3125, 0.0, reference.zRe,
                      reference.zIm, std::sqrt(reference.zRe * reference.zRe + reference.zIm * reference.zIm));
        EXPECT_EQ(app.ProbeLine(60 + column, 40 + row), expected) << "pass " << pass;
    }
}

}  // namespace
