// Reading and replacing whole small text files through the system's file calls.
#include "resources/TextFile.h"

#include "diagnostics/Console.h"
#include "diagnostics/SystemErrorText.h"
#include "resources/TextHelpers.h"
#include "win32/win32.h"

using namespace win32;

namespace kez {

// Reads whole text files into memory, walks their key=value lines and writes new text back, all
// through Win32 file calls. Reading checks the size against the caller's limit, loads the bytes
// into one buffer and filters them into the result. ForEachKeyValue then ends lines at '\n' alone,
// so it depends on that filter having removed the '\r' of each CR LF pair. Replacing fills a
// temporary file first and renames it over the old one as its last step.
bool ReadTextFile(const char* fileName, std::uint32_t largest, const char* description, std::string& text) {
    HANDLE file = CreateFileA(fileName, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    // A nonzero high half means 4 GB or more. A failed size query gives 0xFFFFFFFF, which any
    // smaller limit refuses here too.
    if (high != 0 || size > largest) {
        CloseHandle(file);
        Console::Print("$3Error:$0 The %s \"%s\" is larger than %u bytes; it is not read.", description, fileName,
                       largest);
        return false;
    }
    std::string raw(size, '\0');
    DWORD done = 0, read = 0;
    while (done < size && ReadFile(file, &raw[done], size - done, &read, nullptr) && read > 0) done += read;
    raw.resize(done);
    CloseHandle(file);
    const std::size_t start = raw.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    text.clear();
    text.reserve(raw.size());
    for (std::size_t i = start; i < raw.size(); ++i) {
        // Only a '\r' directly before '\n' is dropped: "a\r\nb\rc" becomes "a\nb\rc".
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text += raw[i];
    }
    return true;
}

void ForEachKeyValue(const std::string& text, const std::function<void(std::string_view key, std::string_view value)>& line) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view whole(text.data() + start, end - start);
        // After a last line without '\n' this is one past the size, which ends the loop.
        start = end + 1;
        const std::size_t equals = whole.find('=');
        if (equals != std::string_view::npos) line(whole.substr(0, equals), whole.substr(equals + 1));
    }
}

std::string ReplaceFileText(const char* fileName, const std::string& text) {
    const std::string temporary = std::string(fileName) + ".new";
    DeleteFileA(temporary.c_str());  // left by a run that ended half way
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Trim(LastSystemErrorText());
    DWORD written = 0;
    // The flush puts the contents on disk before the rename makes them the real file.
    const bool whole = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                       written == text.size() && FlushFileBuffers(file);
    // The error text is taken before CloseHandle, which can overwrite the last error.
    std::string reason = whole ? std::string() : Trim(LastSystemErrorText());
    CloseHandle(file);
    if (whole && !MoveFileExA(temporary.c_str(), fileName, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        reason = Trim(LastSystemErrorText());
    }
    if (!reason.empty()) DeleteFileA(temporary.c_str());
    return reason;
}

}  // namespace kez
