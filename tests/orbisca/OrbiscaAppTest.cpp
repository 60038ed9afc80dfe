// The explorer's start-up view and its per-frame iteration budget. The virtual counter stands
// still during the budget, as on an infinitely fast machine.
#include "OrbiscaApp.h"
#include "testing/platform_testing.h"

#include <gtest/gtest.h>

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

}  // namespace
