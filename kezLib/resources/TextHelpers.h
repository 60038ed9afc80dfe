// The small text helpers with which resource files and their values are read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kez {

// Without leading and trailing bytes whose signed value is at most 0x20 (blanks, control bytes
// and bytes of 0x80 and above).
std::string Trim(const std::string& text);
// 'A'-'Z' lowered; every other byte unchanged.
std::string ToLower(const std::string& text);
// The decimal integer at the start, read as a stream reads an int: leading blanks skipped, an
// optional sign, digits to the first non-digit. 0 when there is none or it does not fit 32 bits.
std::int32_t ParseInt(const std::string& text);
// True for "true" in any case, otherwise whether ParseInt is not 0.
bool ParseBool(const std::string& text);
// The trimmed, non-empty items between occurrences of `separator`. A separator right after
// another stays at the front of the next item ("1,,2" gives "1" and ",2").
std::vector<std::string> SplitList(const std::string& text, char separator);
// The trimmed parts before and after the first `separator`; (text, "") when there is none.
std::pair<std::string, std::string> SplitPair(const std::string& text, const std::string& separator);
// The text followed by the digits of `index` ("charWidth", 3 gives "charWidth3").
std::string KeyWithIndex(const std::string& text, int index);
// The trimmed path after its last '.'; "" without a '.'.
std::string GetExtension(const std::string& path);
// The trimmed path before its last '.'; the whole trimmed path without a '.'.
std::string StripExtension(const std::string& path);
// The trimmed path after its last '/' or '\'; "" when it has neither.
std::string GetFileName(const std::string& path);

}  // namespace kez
