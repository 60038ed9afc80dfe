// Reads the top row of a PNG image (8-bit greyscale, RGB, grey with alpha or RGBA, not
// interlaced: what the palette generator writes), for an export that runs without the
// framework's device. Only as much of the image data is read and inflated as the row needs, a
// piece at a time, whatever the file's chunks claim.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The top row as 0xFFRRGGBB pixels; false with the reason where the file is not such a PNG.
bool ReadPngTopRow(const std::string& path, std::vector<std::uint32_t>& pixels, std::string& error);
