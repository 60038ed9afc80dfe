// Writing fixture files: text, raw bytes, and little-endian words for binary formats.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

// Writes the bytes to `path`, creating its folders.
inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::path file(path);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A 32-bit little-endian word as 4 bytes.
inline std::string Word(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// A string of a binary resource file: its length word and its bytes.
inline std::string LengthPrefixed(const std::string& text) { return Word(static_cast<std::uint32_t>(text.size())) + text; }

}  // namespace testsupport
