// Frame drivers and clock: frame-rate periods, time steps, quits inside a frame, inactive
// windows and 32-bit tick arithmetic. Time comes from the virtual counter, set by hand.
#include "app/AppGlobals.h"
#include "app/Clock.h"
#include "app/FrameDrivers.h"
#include "app/TestApplication.h"
#include "diagnostics/Console.h"
#include "testing/platform_testing.h"

#include <gtest/gtest.h>


namespace {

constexpr std::uint64_t kRate = 10000000;  // the counter's ticks per second

class FrameDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFrameState();
        app.reset(static_cast<TestApplication*>(CreateApplication()));
        g_app = app.get();
    }
    void TearDown() override {
        g_app = nullptr;
        ResetFrameState();
    }
    std::unique_ptr<TestApplication> app;
};

TEST_F(FrameDriverTest, FirstFrameReportsNoRateAndAZeroStep) {
    platform::testing::SetVirtualCounter(5 * kRate);
    AppFrameMove();
    EXPECT_EQ(app->fps, 0.0f);
    EXPECT_EQ(app->framesLastPeriod, 0);
    ASSERT_EQ(app->timeSteps.size(), 1u);
    EXPECT_EQ(app->timeSteps[0], 0.0f);
}

TEST_F(FrameDriverTest, RateIsMeasuredOncePerSecondOfTicks) {
    std::uint64_t now = 5 * kRate;
    platform::testing::SetVirtualCounter(now);
    AppFrameMove();  // first frame: opens the first period
    for (int frame = 0; frame < 10; ++frame) {
        now += kRate / 10;
        platform::testing::SetVirtualCounter(now);
        AppFrameMove();
        EXPECT_FLOAT_EQ(app->timeSteps.back(), 0.1f);
    }
    // Ten frames after the first make one second: the period holds the frames before it.
    EXPECT_FLOAT_EQ(app->fps, 10.0f);
    EXPECT_EQ(app->framesLastPeriod, 10);
    EXPECT_EQ(app->fpsSeen[9], 0.0f) << "not refreshed before a whole second";
}

TEST_F(FrameDriverTest, TickDifferencesAreTakenModulo2To32) {
    g_frameDriver.started = true;
    g_frameDriver.fpsMark = 0xFFFFFF00u;
    g_frameDriver.lastFrameTime = 0xFFFFFF00u;
    platform::testing::SetVirtualCounter((1ull << 32) + 0x100);
    AppFrameMove();
    EXPECT_FLOAT_EQ(app->timeSteps.back(), 512.0f / kRate);
    EXPECT_EQ(app->fps, 0.0f) << "0x200 ticks are no second";

    // More than 2^32 ticks later: only the low 32 bits count.
    platform::testing::SetVirtualCounter((3ull << 32) + 0x100 + kRate / 2);
    AppFrameMove();
    EXPECT_FLOAT_EQ(app->timeSteps.back(), 0.5f);
}

// That the main loop then skips the frame's AppRender is shown by a whole run
// (WinMainTest.ANormalRunLogsItsStepsInOrder).
TEST_F(FrameDriverTest, QuitDuringFrameMoveIsNotCounted) {
    platform::testing::SetVirtualCounter(5 * kRate);
    AppFrameMove();
    FrameDriverState before = g_frameDriver;
    app->onFrameMove = [](int) { g_quitRequested = true; };
    platform::testing::SetVirtualCounter(5 * kRate + 1000);
    AppFrameMove();
    EXPECT_EQ(g_frameDriver.frameCount, before.frameCount);
    EXPECT_EQ(g_frameDriver.lastFrameTime, before.lastFrameTime);
}

TEST_F(FrameDriverTest, SuppressedSectionLogsTheExceptionAndGoesOn) {
    RunSuppressed([] { throw std::runtime_error("no such font"); });
    EXPECT_EQ(Console::GetLine(0), "$2Warning:$0 Exception thrown in suppressed section: no such font");
}

TEST(ClockTest, MissingCounterWarnsAndReadsAllOnes) {
    platform::testing::Reset();
    platform::testing::InjectFault(platform::testing::Fault::PerformanceCounter);
    Clock::Init();
    EXPECT_EQ(Console::GetLine(0), "$2Warning:$0 The system doesn't support high-resolution timers!");
    EXPECT_EQ(Clock::TicksPerSec(), 0xFFFFFFFFu);
    platform::testing::Reset();
    Clock::Init();
    EXPECT_EQ(Clock::TicksPerSec(), kRate);
}

}  // namespace
