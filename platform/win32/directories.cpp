// Directory listings: the whole directory read at once and sorted by name, so that the order in
// which files are found is the same on every machine.
#include "win32/platform_state.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace win32 {
namespace {

// Turns a directory search into a snapshot. FindFirstFileA reads and sorts all entries, returns
// the first and hands out a heap-allocated Listing as the handle; FindNextFileA steps through it
// without reading the directory again, and FindClose frees it. GetFileIdA stands apart and
// identifies a file by device and inode. Search handles are not the HandleObject that CloseHandle
// expects, so the two kinds must not be mixed.
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;

struct Listing {
    std::vector<WIN32_FIND_DATAA> entries;
    // Index of the entry to hand out next; equal to entries.size() once the search is used up.
    std::size_t next = 0;
};

// "dir/*.*" lists dir; the pattern's wildcard part always matches everything here.
std::string DirectoryOf(const std::string& pattern) {
    std::size_t slash = pattern.find_last_of("/\\");
    return slash == std::string::npos ? "." : pattern.substr(0, slash);
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
    if (pattern == nullptr || data == nullptr) return INVALID_HANDLE_VALUE;
    const std::string directory = DirectoryOf(pattern);
    DIR* stream = ::opendir(directory.c_str());
    if (stream == nullptr) {
        SetLastErrorText(ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.");
        return INVALID_HANDLE_VALUE;
    }
    auto* listing = new Listing();
    while (dirent* entry = ::readdir(stream)) {
        WIN32_FIND_DATAA found{};
        // The limit leaves room for the terminating zero that strcpy adds; longer names are
        // skipped, not cut short.
        if (std::strlen(entry->d_name) >= MAX_PATH) continue;
        std::strcpy(found.cFileName, entry->d_name);
        // A link counts as what it points to; a dangling link as a file.
        struct stat status {};
        std::string path = directory + "/" + entry->d_name;
        if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            found.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
        } else {
            found.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        }
        listing->entries.push_back(found);
    }
    ::closedir(stream);
    // strcmp compares bytes, so the locale has no influence and "B" comes before "a".
    std::sort(listing->entries.begin(), listing->entries.end(),
              [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) { return std::strcmp(a.cFileName, b.cFileName) < 0; });
    if (listing->entries.empty()) {
        delete listing;
        return INVALID_HANDLE_VALUE;
    }
    *data = listing->entries[listing->next++];
    return listing;
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
    auto* listing = static_cast<Listing*>(handle);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || data == nullptr ||
        listing->next >= listing->entries.size()) {
        return FALSE;
    }
    *data = listing->entries[listing->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return FALSE;
    delete static_cast<Listing*>(handle);
    return TRUE;
}

BOOL GetFileIdA(LPCSTR path, FILE_ID_A* id) {
    struct stat status {};
    // stat follows links, so a link and its target give the same id, as do two hard links to one
    // file.
    if (path == nullptr || id == nullptr || ::stat(path, &status) != 0) {
        SetLastErrorText(ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.");
        return FALSE;
    }
    *id = FILE_ID_A{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    return TRUE;
}

}  // namespace win32
