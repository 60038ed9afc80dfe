// The pixels of an image file without a device: decoded and bounded exactly as a texture loads
// the file (png, jpg, bmp, gif, tga and dds), for a program that reads images without a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kez {

// Level 0 of the 2D image in `path` as 0xAARRGGBB pixels, row by row; false with the reason in
// `why` where the file cannot be read as one.
bool ReadImagePixels(const std::string& path, std::uint32_t& width, std::uint32_t& height,
                     std::vector<std::uint32_t>& pixels, std::string& why);

}  // namespace kez
