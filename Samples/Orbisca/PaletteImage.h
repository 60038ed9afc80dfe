// Palettes sampled from the top row of an image: the explorer samples its palette texture, the
// export the texture's image file, decoded as the texture loader decodes it (same formats, same
// bounds), so that both get the same colours from the same file.
#pragma once

#include <cstdint>
#include <string>

// The entries of a palette.
constexpr int kPaletteEntries = 4096;

// Samples a row of `width` pixels into `entries` palette entries: entry k is pixel
// floor(k * width / entries), so that each pixel covers entries / width entries. An empty row
// gives 0 everywhere.
void SamplePaletteRow(const std::uint32_t* row, std::int64_t width, std::uint32_t* palette, int entries);

// Reads the image file `path` and samples its top row; false where it cannot be read, with the
// reason in `why` ("cannot be read (...)", the words the explorer uses for its texture).
bool ReadPaletteImage(const std::string& path, std::uint32_t* palette, int entries, std::string& why);
