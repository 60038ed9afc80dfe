// Whole small text files: read with CR LF as line ends, split into key=value lines, and replaced
// in one step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kez {

// The file's text with CR LF read as line ends (text mode) and without a UTF-8 byte order mark
// that an editor may have put first; false when it cannot be read or is larger than `largest`
// bytes (reported, naming the file as `description`).
bool ReadTextFile(const char* fileName, std::uint32_t largest, const char* description, std::string& text);

// Calls `line` with the parts before and after the first '=' of every line of the text that has
// one (the other lines are skipped), in order.
void ForEachKeyValue(const std::string& text, const std::function<void(std::string_view key, std::string_view value)>& line);

// Writes the text to a new file beside `fileName` and puts it in that file's place in one step,
// so that a failure at any point leaves the old file as it was. Returns the system's reason for
// a failure, empty on success.
std::string ReplaceFileText(const char* fileName, const std::string& text);

}  // namespace kez
