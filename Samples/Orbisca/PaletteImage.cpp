// Palette sampling.
#include "PaletteImage.h"

#include "textures/ImagePixels.h"

#include <vector>

// Stretches one pixel row over a palette of another size. The file reader decodes the whole image
// and hands over its first row; a failed decode leaves the palette untouched.
void SamplePaletteRow(const std::uint32_t* row, std::int64_t width, std::uint32_t* palette, int entries) {
    for (int k = 0; k < entries; ++k) {
        // Multiplied in 64 bits before the division: with width 512 and 4096 entries, k = 4095
        // gives pixel 511.
        const std::int64_t x = static_cast<std::int64_t>(k) * width / entries;
        palette[k] = row != nullptr && x >= 0 && x < width ? row[x] : 0;
    }
}

bool ReadPaletteImage(const std::string& path, std::uint32_t* palette, int entries, std::string& why) {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::string reason;
    if (!kez::ReadImagePixels(path, width, height, pixels, reason)) {
        why = "cannot be read (" + path + ": " + reason + ")";
        return false;
    }
    SamplePaletteRow(pixels.data(), width, palette, entries);
    return true;
}
