// The temporary file of an export's records (a 32-bit value a pixel, in picture order): unnamed
// (O_TMPFILE), so that nothing of it outlives the process however it ends. It is made where
// there is room for it: in TMPDIR (else /tmp) when that has the space, else in the folder of the
// picture; where neither has, the message says how much is needed and what each has.
#pragma once

#include <cstdint>
#include <string>

class CountsFile {
public:
    CountsFile() = default;
    CountsFile(const CountsFile&) = delete;
    CountsFile& operator=(const CountsFile&) = delete;
    ~CountsFile();

    // Makes the file for `values` records; `besideFolder` is the picture's folder. False with a
    // message in `error`.
    bool Create(std::uint64_t values, const std::string& besideFolder, std::string& error);
    // Writes or reads `count` records from record `at`; false with a message in `error`.
    bool Write(std::uint64_t at, const std::uint32_t* records, std::size_t count, std::string& error);
    bool Read(std::uint64_t at, std::uint32_t* records, std::size_t count, std::string& error);
    // Where it was made.
    const std::string& Folder() const { return folder; }

private:
    int file = -1;
    std::string folder;
};
