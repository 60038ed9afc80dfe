// A PNG file written row by row through libpng (8-bit RGB, text chunks first), so that a picture
// of any size needs no more memory than a row. It is written under a temporary name of its own
// beside the final one ("NAME.<process>-XXXXXX.part": created exclusively, so no other writer
// shares it and no link there is followed) and given its final name only when whole, and only
// while that name is still free; a file that is never named is removed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct png_struct_def;
struct png_info_def;

class PngFile {
public:
    using TextChunks = std::vector<std::pair<std::string, std::string>>;  // keyword, text

    PngFile() = default;
    PngFile(const PngFile&) = delete;
    PngFile& operator=(const PngFile&) = delete;
    ~PngFile();  // a file not named is removed

    // Starts the temporary file beside `path` with the header and the text chunks; false with
    // the reason in Error() when it cannot.
    bool Start(const std::string& path, std::uint32_t width, std::uint32_t height, const TextChunks& text);
    // Adds the next row of `width` pixels 0xAARRGGBB (alpha is dropped).
    bool AddRow(const std::uint32_t* pixels);
    // Ends the file once every row is in and gives it the name given to Start, failing where a
    // file (or a link, even a dangling one) of that name exists: nothing is ever overwritten.
    bool Finish();
    // After a Finish that found its name taken (NameTaken()): tries the finished file under
    // another name in the same folder.
    bool NameAs(const std::string& path);
    bool NameTaken() const { return nameTaken; }
    const std::string& Error() const { return error; }
    // Removes the temporary file now (a cancelled write).
    void Discard();

private:
    bool Fail(const std::string& why);
    void EndLibpng();

    std::FILE* file = nullptr;
    std::string finalPath, partPath, error;
    std::uint32_t width = 0, height = 0, rowsAdded = 0;
    png_struct_def* png = nullptr;
    png_info_def* info = nullptr;
    std::vector<std::uint8_t> row;
    bool complete = false;   // every byte written and flushed; the temporary file closed
    bool nameTaken = false;
};
