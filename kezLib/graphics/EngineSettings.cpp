// Reading and writing "settings.ini".
#include "graphics/EngineSettings.h"

#include "diagnostics/Console.h"
#include "resources/TextFile.h"
#include "resources/TextHelpers.h"
#include "win32/win32.h"

#include <string>
#include <string_view>

using namespace win32;

// Keeps the engine's settings and moves them between memory and a text file of key=value lines.
// One table ties each key to a number or a flag member, and both loading and saving walk it, so a
// new setting needs only a row there to be read and written. UnusableSetting stands apart from the
// file: it checks a set of values and words the first one that would explain a failed device
// creation.
EngineSettings g_engineSettings;

namespace {

// Binds a key to its setting.
struct SettingKey {
    const char* key;
    // In each row either this or flag is null, which tells loading and saving what kind of value
    // the key has.
    std::int32_t EngineSettings::*number;
    bool EngineSettings::*flag;
};

// The order of the rows is the order of the lines in the saved file; loading does not depend on
// it.
const SettingKey kKeys[] = {
    {"width", &EngineSettings::width, nullptr},
    {"height", &EngineSettings::height, nullptr},
    {"bpp", nullptr, &EngineSettings::bpp},
    {"devMode", &EngineSettings::devMode, nullptr},
    {"bFullscreen", nullptr, &EngineSettings::bFullscreen},
    {"devOrdinal", &EngineSettings::devOrdinal, nullptr},
    {"vpMode", &EngineSettings::vpMode, nullptr},
    {"bLogScreen", nullptr, &EngineSettings::bLogScreen},
    {"bLogFile", nullptr, &EngineSettings::bLogFile},
    {"bShowAtStartup", nullptr, &EngineSettings::bShowAtStartup},
};

// Ten short lines; a file larger than this is no settings file of ours.
constexpr std::uint32_t kLargestSettingsFile = 64u << 20;

void ReportSaveFailure(const char* fileName, const std::string& reason) {
    const std::string text = std::string("The settings could not be saved to \"") + fileName + "\" (" + reason +
                             "); it is left as it was, and this run goes on with the chosen settings.";
    Console::Print("$3Error:$0 %s", text.c_str());
    MessageBoxA(nullptr, text.c_str(), "Warning!", MB_OK);
}

}  // namespace

void LoadSettings(const char* fileName) {
    // Starting from the defaults means that a key absent from the file, or a file that cannot be
    // read, does not leave values from an earlier load.
    g_engineSettings = EngineSettings{};
    std::string text;
    if (!kez::ReadTextFile(fileName, kLargestSettingsFile, "settings file", text)) return;
    kez::ForEachKeyValue(text, [fileName](std::string_view keyText, std::string_view valueText) {
        const std::string key(keyText);
        const std::int32_t value = kez::ParseInt(std::string(valueText));
        bool known = false;
        for (const SettingKey& setting : kKeys) {
            // Keys must match exactly, case included; "Width" is reported as unknown.
            if (key != setting.key) continue;
            if (setting.number) g_engineSettings.*setting.number = value;
            // Any number other than 0 turns a flag on, though saving writes just 1 or 0.
            if (setting.flag) g_engineSettings.*setting.flag = value != 0;
            known = true;
        }
        if (!known) {
            Console::Print("$2Warning: $0Unknown parameter %s found when parsing %s!", key.c_str(), fileName);
        }
    });
}

bool SaveSettings(const char* fileName) {
    std::string text;
    for (const SettingKey& setting : kKeys) {
        std::int32_t value = setting.number ? g_engineSettings.*setting.number
                                            : (g_engineSettings.*setting.flag ? 1 : 0);
        text += std::string(setting.key) + "=" + std::to_string(value) + "\r\n";
    }
    // The returned text is the reason for a failure; an empty one means that the file was
    // replaced.
    const std::string reason = kez::ReplaceFileText(fileName, text);
    if (reason.empty()) return true;
    ReportSaveFailure(fileName, reason);
    return false;
}

std::string UnusableSetting(const EngineSettings& settings, std::uint32_t adapterCount) {
    // The largest back buffer a device takes.
    constexpr std::int32_t kLargestSide = 16384;
    // Builds texts such as "devOrdinal=3 (the only display is 0)", which ReportUnusableSetting
    // puts into its sentence.
    auto setting = [](const char* key, std::int32_t value, const std::string& why) {
        return std::string(key) + "=" + std::to_string(value) + " (" + why + ")";
    };
    // Ordinals count from 0, so with two adapters 2 is already refused, and the text names 0 to 1.
    if (settings.devOrdinal < 0 || static_cast<std::uint32_t>(settings.devOrdinal) >= adapterCount) {
        return setting("devOrdinal", settings.devOrdinal,
                       adapterCount == 1 ? std::string("the only display is 0")
                                         : "the displays are numbered from 0 to " + std::to_string(adapterCount - 1));
    }
    if (settings.devMode != 1 && settings.devMode != 2) {
        return setting("devMode", settings.devMode, "1 for the accelerated device, 2 for the software one");
    }
    if (settings.vpMode != 32 && settings.vpMode != 64 && settings.vpMode != 128) {
        return setting("vpMode", settings.vpMode, "64 hardware, 128 mixed or 32 software vertex processing");
    }
    // The size is checked for fullscreen only, since a windowed back buffer takes its size from
    // the window's client area.
    if (settings.bFullscreen) {
        if (settings.width <= 0 || settings.width > kLargestSide) {
            return setting("width", settings.width, "a fullscreen width from 1 to 16384");
        }
        if (settings.height <= 0 || settings.height > kLargestSide) {
            return setting("height", settings.height, "a fullscreen height from 1 to 16384");
        }
    }
    // Empty means that none of the checked settings is at fault, and the caller then shows no
    // message box.
    return std::string();
}
