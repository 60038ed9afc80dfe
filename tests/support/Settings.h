// Writes "settings.ini" in the working directory, so that a test run starts without the
// device settings dialog and with the options it needs.
#pragma once

#include <fstream>
#include <string>

namespace testsupport {

inline void WriteSettings(const std::string& text) {
    std::ofstream("settings.ini", std::ios::binary) << text;
}

}  // namespace testsupport
