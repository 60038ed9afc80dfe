// Reading and writing "orbisca.ini".
#include "ExplorerSettings.h"

#include "diagnostics/Console.h"
#include "resources/TextFile.h"
#include "resources/TextHelpers.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// Binds a key to its setting: a flag, on (1) or off (0), or a name. A name whose value is
// `unwrittenDefault` is left out of the file (a later key keeps the file as it was before it).
struct SettingKey {
    // Load compares this with the trimmed key exactly, upper and lower case included.
    const char* key;
    // Every entry sets one of flag and name and leaves the other null. Save tests flag alone and
    // otherwise follows name without a check, so an entry with neither would dereference a null
    // member pointer.
    bool ExplorerSettings::*flag;
    std::string ExplorerSettings::*name;
    // Compared with the text Save is about to write, so a flag gives "0" or "1" here: zoomPreview
    // off is left out, on is written as zoomPreview=1. It has to equal the member's initial value
    // in ExplorerSettings, because Load gives that value to a key it does not find.
    const char* unwrittenDefault = nullptr;
};

// Save writes the lines in this order; Load takes them in any order.
const SettingKey kKeys[] = {
    {"fastMode", &ExplorerSettings::fastMode, nullptr},
    {"colouring", nullptr, &ExplorerSettings::colouring},
    {"palette", nullptr, &ExplorerSettings::palette},
    {"formula", nullptr, &ExplorerSettings::formula, "mandelbrot"},
    {"zoomPreview", &ExplorerSettings::zoomPreview, nullptr, "0"},
};

// The empty check is needed because all_of is true for an empty range. The explicit ranges keep
// the test to ASCII, whatever the locale.
bool IsName(const std::string& value) {
    return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// A few short lines; a larger file is not one of ours.
constexpr std::uint32_t kLargestFile = 1u << 20;

}  // namespace

// Lines are applied one by one as they are read, so where a key repeats, the last accepted value
// holds.
void ExplorerSettings::Load(const char* fileName) {
    *this = ExplorerSettings{};
    std::string text;
    if (!kez::ReadTextFile(fileName, kLargestFile, "explorer settings file", text)) return;
    kez::ForEachKeyValue(text, [this, fileName](std::string_view keyText, std::string_view valueText) {
        const std::string key = kez::Trim(std::string(keyText));
        const std::string value = kez::Trim(std::string(valueText));
        const SettingKey* setting = nullptr;
        for (const SettingKey& known : kKeys) {
            if (key == known.key) setting = &known;
        }
        if (setting == nullptr) {
            Console::Print("$2Warning: $0Unknown parameter %s found when parsing %s!", key.c_str(), fileName);
        } else if (setting->flag != nullptr && (value == "0" || value == "1")) {
            this->*setting->flag = value == "1";
        } else if (setting->name != nullptr && IsName(value)) {
            this->*setting->name = value;
        } else {
            Console::Print("$2Warning: $0%s=%s in %s is %s; the default stays.", key.c_str(), value.c_str(), fileName,
                           setting->flag != nullptr ? "neither 0 nor 1" : "no name");
        }
    });
}

// Goes through the same table as Load, building the whole text in memory before the file is
// touched.
bool ExplorerSettings::Save(const char* fileName) const {
    std::string text;
    for (const SettingKey& setting : kKeys) {
        const std::string value = setting.flag != nullptr ? (this->*setting.flag ? "1" : "0") : this->*setting.name;
        if (setting.unwrittenDefault != nullptr && value == setting.unwrittenDefault) continue;
        text += std::string(setting.key) + "=" + value + "\r\n";
    }
    // An empty reason means success; any other text says why the file was not replaced.
    const std::string reason = kez::ReplaceFileText(fileName, text);
    if (reason.empty()) return true;
    Console::Print("$3Error:$0 The explorer's settings could not be saved to \"%s\" (%s); it is left as it was.",
                   fileName, reason.c_str());
    return false;
}
