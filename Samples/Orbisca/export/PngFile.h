// A PNG file written row by row (8-bit RGB, text chunks first), so that a picture of any size
// needs no more memory than a row: written under a temporary name and put in its place only
// when whole, so that a file of that name is never a damaged picture.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

class PngFile {
public:
    using TextChunks = std::vector<std::pair<std::string, std::string>>;  // keyword, text

    PngFile() = default;
    PngFile(const PngFile&) = delete;
    PngFile& operator=(const PngFile&) = delete;
    ~PngFile();  // a file not finished is removed

    // Starts the file `path` + ".part" with the header and the text chunks; false with the
    // reason in Error() when it cannot.
    bool Start(const std::string& path, std::uint32_t width, std::uint32_t height, const TextChunks& text);
    // Adds the next row of `width` pixels 0xAARRGGBB (alpha is dropped).
    bool AddRow(const std::uint32_t* pixels);
    // Ends the file once every row is in and gives it its name, failing where a file of that
    // name exists (nothing is ever overwritten).
    bool Finish();
    const std::string& Error() const { return error; }

private:
    bool Fail(const std::string& why);
    // Closes and removes the unfinished file, if any.
    void Discard();
    bool WriteChunk(const char type[4], const std::uint8_t* data, std::size_t length);
    bool Deflate(const std::uint8_t* data, std::size_t length, int flush);

    std::FILE* file = nullptr;
    std::string finalPath, partPath, error;
    std::uint32_t width = 0, height = 0, rowsAdded = 0;
    z_stream stream{};
    bool streamOpen = false;
    std::vector<std::uint8_t> row, compressed;
};
