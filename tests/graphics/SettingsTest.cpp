// The settings file: defaults, stream-style integers, unknown keys, and the written form.
#include "diagnostics/Console.h"
#include "graphics/EngineSettings.h"
#include "support/TempDirectory.h"
#include "support/Settings.h"
#include "testing/platform_testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Checks how the settings file is read, written and judged, mostly by a round trip: a text is
// written to settings.ini, LoadSettings parses it into the global g_engineSettings, and
// SaveSettings writes that out again for comparison. Expected files are built from one default
// text with single values replaced. Because the settings are global, they carry over from one case
// to the next, and several tests rely on that or guard against it. The tests that touch files
// first create a temporary directory, as their file names are relative. The last check of values
// works on local settings and needs no file.
struct LoadCase {
    std::string file;     // content of settings.ini
    std::string written;  // what SaveSettings then writes
};

// The exact bytes SaveSettings must produce from default settings, so the order of the keys and
// the CR LF line ends count too.
const std::string kDefaults =
    "width=640\r\nheight=480\r\nbpp=1\r\ndevMode=1\r\nbFullscreen=0\r\ndevOrdinal=0\r\nvpMode=64\r\n"
    "bLogScreen=0\r\nbLogFile=0\r\nbShowAtStartup=1\r\n";

// The defaults with some lines changed.
std::string With(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::string text = kDefaults;
    for (const auto& [key, value] : changes) {
        // The key has to occur in the defaults: for an unknown one find gives npos and replace
        // throws std::out_of_range. For width the range is 0 to 9, "width=640", and the line end
        // stays.
        std::size_t at = text.find(key + "=");
        std::size_t end = text.find("\r\n", at);
        text.replace(at, end - at, key + "=" + value);
    }
    return text;
}

TEST(SettingsTest, LoadingAndSavingFollowTheFileRules) {
    testsupport::TempDirectory directory;
    // A number is read as far as it goes: "800x600" gives 800, "0x40" gives 0 and "abc" gives 0.
    // One past the largest int also gives 0, while both limits themselves are kept. Keys must
    // match exactly, in case and without a blank before the equals sign; the last of repeated keys
    // wins; a last line without a line end still counts.
    const std::vector<LoadCase> cases = {
        {"", kDefaults},
        {"no equals here\n\njust text\n", kDefaults},
        {"bFullscreen=2\n", With({{"bFullscreen", "1"}})},
        {"vpMode=128\r\n", With({{"vpMode", "128"}})},
        {"vpMode=abc\n", With({{"vpMode", "0"}})},
        {"width=1024\nheight=600\nwidth=800\n", With({{"width", "800"}, {"height", "600"}})},
        {"width=800x600\n", With({{"width", "800"}})},
        {"devMode=0x40\n", With({{"devMode", "0"}})},
        {"width=  -12 \n", With({{"width", "-12"}})},
        {"width=+7", With({{"width", "7"}})},
        {"width=2147483647\n", With({{"width", "2147483647"}})},
        {"width=2147483648\n", With({{"width", "0"}})},
        {"height=-2147483648\n", With({{"height", "-2147483648"}})},
        {"bLogFile=1\r\nbShowAtStartup=0\r\n", With({{"bLogFile", "1"}, {"bShowAtStartup", "0"}})},
        {"Width=800\n", kDefaults},
        {"width =640\n", kDefaults},
        {"\xEF\xBB\xBFwidth=800\r\n", With({{"width", "800"}})},  // an editor's byte order mark
    };
    for (const LoadCase& load : cases) {
        testsupport::WriteSettings(load.file);
        // Nothing is reset between cases, so loading must itself put back the defaults for keys
        // the file does not name.
        LoadSettings("settings.ini");
        // A second file name, so that the comparison cannot simply read the input back.
        SaveSettings("written.ini");
        EXPECT_EQ(testsupport::ReadFile("written.ini"), load.written) << "file: " << load.file;
    }
}

TEST(SettingsTest, UnknownKeysAreReportedWithTheFileName) {
    testsupport::TempDirectory directory;
    testsupport::WriteSettings("Width=800\nwidth=700\n");
    LoadSettings("settings.ini");
    EXPECT_EQ(Console::GetLine(0), "$2Warning: $0Unknown parameter Width found when parsing settings.ini!");
    // The unknown key did not stop the parsing: the line after it was still applied.
    EXPECT_EQ(g_engineSettings.width, 700);

    // A key from the file is text, never a format.
    testsupport::WriteSettings("%s%n=1\n");
    LoadSettings("settings.ini");
    EXPECT_EQ(Console::GetLine(0), "$2Warning: $0Unknown parameter %s%n found when parsing settings.ini!");
}

// One way for a save to fail: a label for the test output, the call that arms the fault, and the
// system's message expected in the brackets of the report.
struct SaveFailure {
    const char* what;
    std::function<void()> inject;
    const char* reason;
};

// A save that fails at any step leaves the old file as it was, leaves nothing else behind, and
// says which file and why; the run goes on with the chosen values.
TEST(SettingsTest, ASaveThatFailsKeepsTheOldFileAndSaysWhy) {
    testsupport::TempDirectory directory;
    // Differs from the defaults in two values, so a file replaced by defaults would be noticed as
    // well.
    const std::string old = With({{"width", "800"}, {"bShowAtStartup", "0"}});
    const std::vector<SaveFailure> failures = {
        {"disk full", [] { platform::testing::FailWritesAfter(10); }, "There is not enough space on the disk."},
        {"flush", [] { platform::testing::InjectFault(platform::testing::Fault::FlushFileBuffers); },
         "There is not enough space on the disk."},
        {"rename", [] { platform::testing::InjectFault(platform::testing::Fault::MoveFile); }, "Access is denied."},
    };
    for (const SaveFailure& failure : failures) {
        // Clears the fault of the previous case before the old file is written again.
        platform::testing::Reset();
        testsupport::WriteSettings(old);
        LoadSettings("settings.ini");
        // Makes the memory differ from the file: 800 must remain on disk and 1024 in the settings.
        g_engineSettings.width = 1024;
        // Armed after the file has been written and loaded, so that the fault meets the save
        // alone.
        failure.inject();
        EXPECT_FALSE(SaveSettings("settings.ini")) << failure.what;
        platform::testing::Reset();
        EXPECT_EQ(testsupport::ReadFile("settings.ini"), old) << failure.what;
        // A file left under this name would mean that the failed save did not clean up after
        // itself.
        EXPECT_FALSE(std::filesystem::exists("settings.ini.new")) << failure.what;
        const std::string said = std::string("The settings could not be saved to \"settings.ini\" (") + failure.reason +
                                 "); it is left as it was, and this run goes on with the chosen settings.";
        EXPECT_EQ(Console::GetLine(0), "$3Error:$0 " + said) << failure.what;
        EXPECT_EQ(g_engineSettings.width, 1024);
    }
    // The old file is written again but not loaded, so the settings still hold the 1024 of the
    // last case, and a save without a fault must now store it.
    testsupport::WriteSettings(old);
    EXPECT_TRUE(SaveSettings("settings.ini"));
    EXPECT_EQ(testsupport::ReadFile("settings.ini"), With({{"width", "1024"}, {"bShowAtStartup", "0"}}));
}

TEST(SettingsTest, TheSettingADeviceCannotUseIsNamed) {
    struct Case {
        std::function<void(EngineSettings&)> change;
        // The complete text expected from UnusableSetting, empty when the settings can be used.
        std::string named;
    };
    // Sizes are judged only with bFullscreen set: a width of -5 passes in a window and is named in
    // fullscreen.
    const std::vector<Case> cases = {
        {[](EngineSettings&) {}, ""},
        {[](EngineSettings& s) { s.devOrdinal = 99; }, "devOrdinal=99 (the only display is 0)"},
        {[](EngineSettings& s) { s.devOrdinal = -1; }, "devOrdinal=-1 (the only display is 0)"},
        {[](EngineSettings& s) { s.devMode = 7; }, "devMode=7 (1 for the accelerated device, 2 for the software one)"},
        {[](EngineSettings& s) { s.vpMode = 5; }, "vpMode=5 (64 hardware, 128 mixed or 32 software vertex processing)"},
        {[](EngineSettings& s) { s.width = -5; }, ""},  // used only fullscreen
        {[](EngineSettings& s) { s.width = -5, s.bFullscreen = true; }, "width=-5 (a fullscreen width from 1 to 16384)"},
        {[](EngineSettings& s) { s.height = 20000, s.bFullscreen = true; },
         "height=20000 (a fullscreen height from 1 to 16384)"},
    };
    for (const Case& c : cases) {
        // Fresh settings for each case, so that nothing but its own change can be named.
        EngineSettings settings;
        c.change(settings);
        // The second argument is the number of displays; it decides both the valid ordinals and
        // the wording.
        EXPECT_EQ(UnusableSetting(settings, 1), c.named);
    }
    EngineSettings second;
    // The first ordinal past the end, as two displays are numbered 0 and 1.
    second.devOrdinal = 2;
    EXPECT_EQ(UnusableSetting(second, 2), "devOrdinal=2 (the displays are numbered from 0 to 1)");
}

TEST(SettingsTest, AMissingFileGivesTheDefaults) {
    testsupport::TempDirectory directory;
    // A value other than the default, so that the test fails if loading a missing file just leaves
    // the settings alone.
    g_engineSettings.width = 1;
    LoadSettings("settings.ini");
    SaveSettings("written.ini");
    EXPECT_EQ(testsupport::ReadFile("written.ini"), kDefaults);
}

}  // namespace
