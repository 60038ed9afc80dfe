// Saving "settings.ini" while the disk fills up after any number of bytes, or flushing or
// renaming fails: the file afterwards is either the old one, byte for byte, or the new one whole,
// never a part of either, and no temporary file is left behind.
#include "FuzzSupport.h"

#include "graphics/EngineSettings.h"
#include "testing/platform_testing.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

std::string ReadAll(const char* name) {
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The ten lines the settings must become.
std::string Expected(const EngineSettings& s) {
    auto line = [](const char* key, std::int32_t value) { return std::string(key) + "=" + std::to_string(value) + "\r\n"; };
    return line("width", s.width) + line("height", s.height) + line("bpp", s.bpp) + line("devMode", s.devMode) +
           line("bFullscreen", s.bFullscreen) + line("devOrdinal", s.devOrdinal) + line("vpMode", s.vpMode) +
           line("bLogScreen", s.bLogScreen) + line("bLogFile", s.bLogFile) + line("bShowAtStartup", s.bShowAtStartup);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Layout: 4 bytes of write budget, 1 byte of switches, 5 words of settings, then the old file.
    constexpr std::size_t kHeader = 4 + 1 + 5 * 4;
    if (size < kHeader) return 0;
    std::uint32_t budget = 0;
    std::memcpy(&budget, data, 4);
    const std::uint8_t switches = data[4];
    std::int32_t words[5];
    std::memcpy(words, data + 5, sizeof words);
    const std::string old = fuzzsupport::AsText(data + kHeader, size - kHeader);
    fuzzsupport::WriteInput(data + kHeader, size - kHeader, "settings.ini");
    const bool hadFile = !(switches & 8);
    if (!hadFile) ::unlink("settings.ini");

    g_engineSettings = EngineSettings{};
    g_engineSettings.width = words[0];
    g_engineSettings.height = words[1];
    g_engineSettings.devMode = words[2];
    g_engineSettings.devOrdinal = words[3];
    g_engineSettings.vpMode = words[4];
    g_engineSettings.bFullscreen = switches & 16;
    g_engineSettings.bLogFile = switches & 32;
    const std::string expected = Expected(g_engineSettings);

    platform::testing::Reset();
    if (switches & 1) platform::testing::FailWritesAfter(budget % 512);
    if (switches & 2) platform::testing::InjectFault(platform::testing::Fault::FlushFileBuffers);
    if (switches & 4) platform::testing::InjectFault(platform::testing::Fault::MoveFile);
    const bool saved = SaveSettings("settings.ini");
    platform::testing::Reset();

    const std::string now = ReadAll("settings.ini");
    if (saved && now != expected) std::abort();                      // reported saved, but not whole
    if (!saved && hadFile && now != old) std::abort();              // a failure touched the old file
    if (!saved && !hadFile && ::access("settings.ini", F_OK) == 0) std::abort();
    if (::access("settings.ini.new", F_OK) == 0) std::abort();      // the temporary file was left
    if (!(switches & 7) && !saved) std::abort();                    // nothing failed, yet not saved
    return 0;
}
