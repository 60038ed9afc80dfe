// The diagnostic displays: the F1 key, profiler lines (names, colours by time, indentation),
// the console view's positions and the resource list.
#include "app/DiagnosticDisplays.h"
#include "app/TestApplication.h"
#include "diagnostics/Console.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"
#include "testing/platform_testing.h"

#include <gtest/gtest.h>

namespace {

// Checks the display lines as data, their text, colour and position, without drawing them. The
// tests set up the state that the displays read (keys, profiler figures, console text, tracked
// resources), choose a view through app.diagnosticMode and examine what DiagnosticDisplayLines
// returns; the profiler's line format is also tested directly through ProfilerLine. That state is
// shared between tests, so the fixture resets it before and after each one.
constexpr std::uint32_t kRate = 10000000;  // counter ticks per second

class DiagnosticDisplaysTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFrameState(); }
    // The resource manager is a singleton, so resources tracked by one test would otherwise show
    // up in the next one's list.
    void TearDown() override {
        kez::ResourceManager::Instance().ReleaseAll();
        ResetFrameState();
    }
    TestApplication app;
};

TEST_F(DiagnosticDisplaysTest, F1StepsThroughTheFiveModesOncePerPress) {
    // Six presses go once round and one further: the modes are 1, 2, 3, 4, 0, 1.
    for (int press = 1; press <= 6; ++press) {
        // Writing 1 over the Consumed mark stands for a new press; without it the next call would
        // count as the key still being held.
        Input::keys[kez::key::F1] = 1;
        HandleDiagnosticKey(app);
        EXPECT_EQ(app.diagnosticMode, press % 5);
        EXPECT_EQ(Input::keys[kez::key::F1], Input::Consumed);
        HandleDiagnosticKey(app);  // still held: consumed, no second step
        EXPECT_EQ(app.diagnosticMode, press % 5);
    }
    Input::keys[kez::key::F1] = 0;
    app.diagnosticMode = 0;
    EXPECT_TRUE(DiagnosticDisplayLines(app, 10).empty()) << "mode 0 shows nothing";
}

TEST_F(DiagnosticDisplaysTest, TimedSectionsAreColouredByMillisecondsPerFrame) {
    struct Case {
        double milliseconds;
        std::uint32_t colour;
    };
    // The values sit on the limits: grey below 2 ms, green from 2, yellow from 10, red from 20.
    // 1.99 and 9.99 show that each limit belongs to the higher band.
    const std::vector<Case> cases = {
        {1.99, 0xFFA0A0A0u}, {2.0, 0xFF60FF60u}, {9.99, 0xFF60FF60u}, {10.0, 0xFFFFFF60u}, {20.0, 0xFFFF6060u},
    };
    const int frames = 10;
    for (const Case& c : cases) {
        kez::ProfilerStats stats;
        stats.id = 0xC0000000u | 0x0FFFFFFFu;  // never registered
        stats.lastCalls = 30;
        // Turns time per frame into ticks for the whole period: 1.99 ms is 19900 ticks, times 10
        // frames gives 199000. Adding 0.5 rounds to the nearest tick, where the cast alone could
        // drop one. The 30 calls must not affect the average, which is per frame.
        stats.lastTicks = static_cast<std::uint32_t>(c.milliseconds * kRate / 1000 * frames + 0.5);
        DisplayLine line = ProfilerLine(stats, 2, 77, frames);
        EXPECT_EQ(line.colour, c.colour) << c.milliseconds;
        // Depth 2 at 10 pixels a level.
        EXPECT_EQ(line.x, 20);
        EXPECT_EQ(line.y, 77);
        char expected[128];
        std::snprintf(expected, sizeof expected, "ID %d, calls: 30, avg. time: %3.2fms",
                      static_cast<int>(stats.id), static_cast<float>(c.milliseconds));
        EXPECT_EQ(line.text, expected);
    }
    kez::ProfilerStats unnamed;
    unnamed.id = 0xCFFFFFFEu;  // beyond any site the tests register
    // An id without a name is printed as a signed number, so 0xCFFFFFFE reads -805306370.
    EXPECT_EQ(ProfilerLine(unnamed, 0, 0, 1).text.rfind("ID -805306370, calls: 0", 0), 0u);
    kez::ProfilerStats counter;
    counter.id = 0xE0000001u;
    counter.lastCalls = 5;
    // A counter shows calls per frame instead of a time: 5 calls over 2 frames give 2.50.
    EXPECT_EQ(ProfilerLine(counter, 0, 0, 2).text, "ID -536870911, avg. per frame: 2.50");
    EXPECT_EQ(ProfilerLine(counter, 0, 0, 2).colour, 0xFFC0C0C0u);
    // Before the first period nothing fails.
    EXPECT_FALSE(ProfilerLine(unnamed, 0, 0, 0).text.empty());
}

TEST_F(DiagnosticDisplaysTest, TheTreeIndentsNestedSectionsAndTheListDoesNot) {
    platform::testing::SetVirtualCounter(1000);
    {
        KEZ_PROFILE_SCOPE("DisplayTest.Outer");
        // Both scopes end at the closing brace in reverse order, so Inner lies wholly within Outer
        // and becomes its child.
        KEZ_PROFILE_SCOPE("DisplayTest.Inner");
    }
    auto find = [](const std::vector<DisplayLine>& lines, const std::string& name) {
        for (const DisplayLine& line : lines) {
            // rfind from position 0 tests for a prefix. The comma ends the name, so a longer name
            // with the same beginning does not match.
            if (line.text.rfind(name + ",", 0) == 0) return line;
        }
        // A missing section yields -1 for both positions, so if neither is found the comparison is
        // -1 against 9 and still fails.
        return DisplayLine{"missing", -1, -1, 0};
    };
    app.diagnosticMode = 1;
    auto tree = DiagnosticDisplayLines(app, 10);
    EXPECT_EQ(find(tree, "DisplayTest.Inner").x, find(tree, "DisplayTest.Outer").x + 10);
    EXPECT_EQ(find(tree, "DisplayTest.Inner").y, find(tree, "DisplayTest.Outer").y + 10);
    EXPECT_EQ(tree.back().text.rfind("Total frame time: ", 0), 0u);
    EXPECT_EQ(tree.back().colour, 0xFF8080FFu);
    app.diagnosticMode = 2;
    auto list = DiagnosticDisplayLines(app, 10);
    // The same nested section that was indented in the tree starts at the left edge here.
    EXPECT_EQ(find(list, "DisplayTest.Inner").x, 0);
    EXPECT_EQ(list.back().text, tree.back().text) << "both total the top-level tree sections";
}

TEST_F(DiagnosticDisplaysTest, TheConsoleViewKeepsTheNewestLineLowest) {
    Console::Print("newest line");
    app.diagnosticMode = 3;
    auto lines = DiagnosticDisplayLines(app, 10);
    // One title and 18 console rows. The assertion stops the test before a shorter list is indexed
    // past its end.
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0].text, "Console");
    EXPECT_EQ(lines[0].y, 15);
    EXPECT_EQ(lines[1].text, "newest line");
    // Rows fill upwards from the bottom: index 1, the newest, is at 25 + 180 = 205 and index 18,
    // the oldest shown, at 35.
    EXPECT_EQ(lines[1].y, 25 + 18 * 10);
    EXPECT_EQ(lines[18].y, 25 + 10);
    EXPECT_EQ(lines[1].colour, 0xFFC0C0C0u);
}

// A resource of any type, for the list.
class Plain : public kez::Resource {
public:
    Plain(const std::string& name, const std::string& file, std::int32_t type) : Resource(name, file, type) {}
};

TEST_F(DiagnosticDisplaysTest, TheResourceListNamesTypesAndMissingNames) {
    auto& manager = kez::ResourceManager::Instance();
    // The four resources cover a missing file, a missing name, another known type and a text too
    // long for its line; the checks below expect them in the order of tracking.
    manager.Track(kez::RefPtr<kez::Resource>(new Plain("orbisca", "", kez::ResourceTypeTexture)));
    manager.Track(kez::RefPtr<kez::Resource>(new Plain("", "data/m.kas", kez::ResourceTypeMaterial)));
    manager.Track(kez::RefPtr<kez::Resource>(new Plain("root", "", kez::ResourceTypeWindowStatic)));
    manager.Track(kez::RefPtr<kez::Resource>(new Plain(std::string(400, 'n'), "", kez::ResourceTypeFont)));
    app.diagnosticMode = 4;
    auto lines = DiagnosticDisplayLines(app, 12);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].text, "Resources");
    EXPECT_EQ(lines[1].text, "Texture: orbisca, (nofile)");
    EXPECT_EQ(lines[1].colour, 0xFF90FF90u);
    // The material type has no label in this list, so it appears as Unknown in red, with its file
    // still shown.
    EXPECT_EQ(lines[2].text, "Unknown: (noname), data/m.kas");
    EXPECT_EQ(lines[2].colour, 0xFFFF0000u);
    // The second resource is one line height below the first: 25 + 12 = 37.
    EXPECT_EQ(lines[2].y, 25 + 12);
    EXPECT_EQ(lines[3].text, "Static: root, (nofile)");
    EXPECT_EQ(lines[4].text.size(), 255u) << "cut to its buffer";
}

}  // namespace
