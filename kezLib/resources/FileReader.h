// An input file opened read-only for the resource and image readers: its bytes, its length
// measured at opening, and the reads of the resource file formats (little-endian words, length-
// prefixed strings, text lines). Damaged files are reported and never read past their end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kez {

class FileReader {
public:
    // Opens the file; on failure prints "Couldn't open file" and reads as empty.
    explicit FileReader(const std::string& path);

    bool IsOpen() const { return open; }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes.size()); }
    const std::string& Path() const { return path; }
    std::uint32_t Position() const { return position; }
    std::uint32_t Remaining() const { return Size() - position; }
    // Moves to an absolute position, at most the end.
    void Seek(std::uint32_t to);
    // The next 4 bytes, little-endian; a short read warns and fills only the low-order bytes.
    std::int32_t ReadInt32();
    // As ReadInt32, without the warning.
    std::int32_t ReadWord();
    // A 32-bit length and that many bytes, cut at the first zero byte. A length that runs past
    // the end reports the damaged file and leaves the reader at its end.
    std::string ReadString();
    // The next text line: bytes 0x20-0x7F and TAB; blanks before it are skipped.
    std::string ReadLine();
    // Copies up to `count` bytes; returns how many there were.
    std::size_t ReadBytes(void* into, std::size_t count);
    // Prints that the file is damaged, with `what`, and moves to the end.
    void ReportDamage(const char* what);
    // Whether damage has been reported.
    bool Damaged() const { return damaged; }

private:
    std::string path;
    std::vector<std::uint8_t> bytes;
    std::uint32_t position = 0;
    bool open = false;
    bool damaged = false;
};

}  // namespace kez
