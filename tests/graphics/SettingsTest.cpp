// The settings file: defaults, stream-style integers, unknown keys, and the written form.
#include "diagnostics/Console.h"
#include "graphics/EngineSettings.h"
#include "support/TempDirectory.h"
#include "support/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LoadCase {
    std::string file;     // content of settings.ini
    std::string written;  // what SaveSettings then writes
};

const std::string kDefaults =
    "width=640\r\nheight=480\r\nbpp=1\r\ndevMode=1\r\nbFullscreen=0\r\ndevOrdinal=0\r\nvpMode=64\r\n"
    "bLogScreen=0\r\nbLogFile=0\r\nbShowAtStartup=1\r\n";

// The defaults with some lines changed.
std::string With(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::string text = kDefaults;
    for (const auto& [key, value] : changes) {
        std::size_t at = text.find(key + "=");
        std::size_t end = text.find("\r\n", at);
        text.replace(at, end - at, key + "=" + value);
    }
    return text;
}

TEST(SettingsTest, LoadingAndSavingFollowTheFileRules) {
    testsupport::TempDirectory directory;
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
    };
    for (const LoadCase& load : cases) {
        testsupport::WriteSettings(load.file);
        LoadSettings("settings.ini");
        SaveSettings("written.ini");
        EXPECT_EQ(testsupport::ReadFile("written.ini"), load.written) << "file: " << load.file;
    }
}

TEST(SettingsTest, UnknownKeysAreReportedWithTheFileName) {
    testsupport::TempDirectory directory;
    testsupport::WriteSettings("Width=800\nwidth=700\n");
    LoadSettings("settings.ini");
    EXPECT_EQ(Console::GetLine(0), "$2Warning: $0Unknown parameter Width found when parsing settings.ini!");
    EXPECT_EQ(g_engineSettings.width, 700);

    // A key from the file is text, never a format.
    testsupport::WriteSettings("%s%n=1\n");
    LoadSettings("settings.ini");
    EXPECT_EQ(Console::GetLine(0), "$2Warning: $0Unknown parameter %s%n found when parsing settings.ini!");
}

TEST(SettingsTest, AMissingFileGivesTheDefaults) {
    testsupport::TempDirectory directory;
    g_engineSettings.width = 1;
    LoadSettings("settings.ini");
    SaveSettings("written.ini");
    EXPECT_EQ(testsupport::ReadFile("written.ini"), kDefaults);
}

}  // namespace
