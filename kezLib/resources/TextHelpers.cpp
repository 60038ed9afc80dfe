// Text helpers of the resource files.
#include "resources/TextHelpers.h"

#include <cctype>

namespace kez {
namespace {

// Trims, converts and splits the short strings found in resource files and paths; the functions
// share no state and return new values. IsBlank decides what Trim cuts off, and Trim serves the
// list, pair and path functions, so a change to that one test reaches all of them. ParseInt is the
// exception: it skips leading blanks by isspace.
bool IsBlank(char c) { return static_cast<signed char>(c) <= 0x20; }

}  // namespace

std::string Trim(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::string ToLower(const std::string& text) {
    std::string lowered = text;
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

std::int32_t ParseInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // Steps past the sign and notes a minus in the same expression.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Testing after each digit keeps the 64-bit value from overflowing. The limit is one above
        // the largest int so that "-2147483648" passes; without the minus, the check after the
        // loop turns it into 0.
        if (value > 2147483648LL) return 0;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return 0;
    return static_cast<std::int32_t>(value);
}

// "TRUE", "1" and "-5" are true; "yes" and an empty text are false.
bool ParseBool(const std::string& text) { return ToLower(text) == "true" || ParseInt(text) != 0; }

std::vector<std::string> SplitList(const std::string& text, char separator) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A separator at the very start of an item does not end it, so it stays part of that item.
        if (text[i] != separator || i == start) continue;
        std::string item = Trim(text.substr(start, i - start));
        if (!item.empty()) items.push_back(item);
        start = i + 1;
    }
    // Takes the text after the last separator; "1,2," leaves nothing here.
    if (start < text.size()) {
        std::string item = Trim(text.substr(start));
        if (!item.empty()) items.push_back(item);
    }
    return items;
}

std::pair<std::string, std::string> SplitPair(const std::string& text, const std::string& separator) {
    std::size_t at = text.find(separator);
    if (at == std::string::npos) return {Trim(text), ""};
    return {Trim(text.substr(0, at)), Trim(text.substr(at + separator.size()))};
}

std::string KeyWithIndex(const std::string& text, int index) { return text + std::to_string(index); }

std::string GetExtension(const std::string& path) {
    std::string trimmed = Trim(path);
    std::size_t dot = trimmed.rfind('.');
    return dot == std::string::npos ? std::string() : trimmed.substr(dot + 1);
}

std::string StripExtension(const std::string& path) {
    std::string trimmed = Trim(path);
    std::size_t dot = trimmed.rfind('.');
    return dot == std::string::npos ? trimmed : trimmed.substr(0, dot);
}

std::string GetFileName(const std::string& path) {
    std::string trimmed = Trim(path);
    std::size_t slash = trimmed.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : trimmed.substr(slash + 1);
}

}  // namespace kez
