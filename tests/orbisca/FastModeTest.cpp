// The fast mode: T switches it, the status line shows it, "orbisca.ini" keeps it, and the
// budget loop then runs passes until its time is up rather than 100 a frame.
#include "OrbiscaApp.h"
#include "diagnostics/Console.h"
#include "input/Input.h"
#include "support/TempDirectory.h"
#include "testing/platform_testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void WriteFile(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

// A field of which only the given points are live (every other one escaped at once): c of each
// live point as given, z as set-up would give it, count 0.
void OnlyLive(PointField& field, const std::vector<std::pair<double, double>>& cs) {
    field.SetupField(2.0, 2.0, 3.0, 3.0);
    field.IterateOrbisca();
    PointStorage& points = field.MutablePoints();
    for (std::size_t k = 0; k < cs.size(); ++k) {
        const int i = static_cast<int>(k) * 1000;
        points.SetC(i, cs[k].first, cs[k].second);
        points.SetZ(i, PointStorage::kZStartsAtC ? cs[k].first : 0.0, PointStorage::kZStartsAtC ? cs[k].second : 0.0);
        points.SetCount(i, 0);
    }
    field.RelistPoints();
}

TEST(FastModeTest, TSwitchesItTheStatusLineShowsItAndTheSettingsFileKeepsIt) {
    testsupport::TempDirectory directory;
    platform::testing::SetVirtualCounter(1000);
    OrbiscaApp app;
    app.Init(1, nullptr);
    EXPECT_FALSE(app.explorerSettings.fastMode) << "off without a settings file";
    EXPECT_FALSE(std::filesystem::exists("orbisca.ini"));

    Input::keys[kez::key::T] = 1;  // pressed this frame
    app.Navigate();
    Input::keys[kez::key::T] = 2;  // held: no second switch
    app.Navigate();
    Input::keys[kez::key::T] = 0;
    EXPECT_TRUE(app.explorerSettings.fastMode);
    EXPECT_EQ(app.StatusLine(), "Center: (-0.75,0) Zoom: 1x Iterations: 0  [fast mode]");
    EXPECT_EQ(testsupport::ReadFile("orbisca.ini"), "fastMode=1\r\ncolouring=range\r\npalette=rainbow\r\n");
    EXPECT_FALSE(std::filesystem::exists("settings.ini")) << "the framework's file is not touched";

    OrbiscaApp next;
    next.Init(1, nullptr);
    EXPECT_TRUE(next.explorerSettings.fastMode) << "the next run starts in fast mode";
    Input::keys[kez::key::T] = 1;
    next.Navigate();
    Input::keys[kez::key::T] = 0;
    EXPECT_EQ(next.StatusLine(), "Center: (-0.75,0) Zoom: 1x Iterations: 0");
    EXPECT_EQ(testsupport::ReadFile("orbisca.ini"), "fastMode=0\r\ncolouring=range\r\npalette=rainbow\r\n");
}

TEST(FastModeTest, TheSettingsFileSkipsWhatItDoesNotKnowAndASaveThatFailsKeepsTheOldFile) {
    testsupport::TempDirectory directory;
    ExplorerSettings settings;
    settings.fastMode = true;
    settings.Load();
    EXPECT_FALSE(settings.fastMode) << "a missing file gives the defaults";

    WriteFile("orbisca.ini", "\xEF\xBB\xBFzoomSpeed=3\r\nfastMode = 1 \r\nno line\r\n");
    settings.Load();
    EXPECT_TRUE(settings.fastMode);
    EXPECT_EQ(Console::GetLine(0), "$2Warning: $0Unknown parameter zoomSpeed found when parsing orbisca.ini!");

    WriteFile("orbisca.ini", "fastMode=yes\r\n");
    settings.Load();
    EXPECT_FALSE(settings.fastMode);
    EXPECT_EQ(Console::GetLine(0), "$2Warning: $0fastMode=yes in orbisca.ini is neither 0 nor 1; the default stays.");

    WriteFile("orbisca.ini", "palette=../../etc/x\r\ncolouring=smooth\r\n");
    settings.Load();
    EXPECT_EQ(settings.palette, "rainbow");
    EXPECT_EQ(settings.colouring, "smooth");
    EXPECT_EQ(Console::GetLine(0), "$2Warning: $0palette=../../etc/x in orbisca.ini is no name; the default stays.");

    WriteFile("orbisca.ini", "fastMode=0\r\n");
    settings.fastMode = true;
    platform::testing::FailWritesAfter(3);
    EXPECT_FALSE(settings.Save());
    platform::testing::Reset();
    EXPECT_EQ(testsupport::ReadFile("orbisca.ini"), "fastMode=0\r\n");
    EXPECT_FALSE(std::filesystem::exists("orbisca.ini.new"));
    EXPECT_EQ(Console::GetLine(0),
              "$3Error:$0 The explorer's settings could not be saved to \"orbisca.ini\" (There is not enough space on "
              "the disk.); it is left as it was.");
    settings.colouring = "histogram";
    EXPECT_TRUE(settings.Save());
    EXPECT_EQ(testsupport::ReadFile("orbisca.ini"), "fastMode=1\r\ncolouring=histogram\r\npalette=rainbow\r\n")
        << "the zoom preview, off, is left out";
    settings.zoomPreview = true;
    EXPECT_TRUE(settings.Save());
    EXPECT_EQ(testsupport::ReadFile("orbisca.ini"), "fastMode=1\r\ncolouring=histogram\r\npalette=rainbow\r\nzoomPreview=1\r\n");
    settings.Load();
    EXPECT_TRUE(settings.zoomPreview);
}

// c = 0.25 approaches its fixed point only like 1/n: it stays live. c = 0 is a fixed point and
// settles within a few checks.
TEST(FastModeTest, TheBudgetRunsUntilItsTimeIsUpOrNothingIsLeftToIterate) {
    testsupport::TempDirectory directory;
    OrbiscaApp app;
    app.Init(1, nullptr);
    app.explorerSettings.fastMode = true;

    platform::testing::SetVirtualCounter(1000, 10000);  // every read of the clock is 1 ms later
    OnlyLive(app.field, {{0.25, 0.0}});
    const int timed = app.RunIterationBudget();
    EXPECT_GT(timed, 1);
    EXPECT_LE(timed, 25);

    platform::testing::SetVirtualCounter(1000);  // the clock stands still: the bound ends the frame
    OnlyLive(app.field, {{0.25, 0.0}});
    EXPECT_EQ(app.RunIterationBudget(), OrbiscaApp::kFastModeMaxPasses);
    EXPECT_EQ(app.field.activeCount, 1);

    // Once nothing is left to iterate, a frame runs the usual 100 passes.
    OnlyLive(app.field, {{0.0, 0.0}});
    EXPECT_EQ(app.RunIterationBudget(), OrbiscaApp::kMaxPassesPerFrame);
    EXPECT_EQ(app.field.activeCount, 0);
    EXPECT_EQ(app.field.settledCount, 1);
    EXPECT_EQ(app.field.convergingCount, 1);
    EXPECT_EQ(app.RunIterationBudget(), OrbiscaApp::kMaxPassesPerFrame);

    app.explorerSettings.fastMode = false;
    OnlyLive(app.field, {{0.25, 0.0}});
    EXPECT_EQ(app.RunIterationBudget(), OrbiscaApp::kMaxPassesPerFrame);
}

}  // namespace
