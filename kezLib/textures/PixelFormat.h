// The framework's pixel formats: their sizes, single-pixel conversions and Direct3D formats.
#pragma once

#include "d3d9/d3d9.h"

#include <cstdint>

namespace kez {

enum PixelFormat : std::int32_t {
    PixelFormatNone = 0,
    ABGR0565 = 1,
    ARGB0565 = 2,
    ABGR1555 = 3,
    ARGB1555 = 4,
    ABGR4444 = 5,
    ARGB4444 = 6,
    ABGR8888 = 7,
    ARGB8888 = 8,
    PixelFormatUnassigned = 9,
    R32F = 10,
    Palettized = 11,
};

// Bytes a pixel of the format takes in an image file; 0 for the formats not stored that way.
std::int32_t BytesPerPixel(std::int32_t format);
// Converts one pixel value; a Palettized value is an index into `palette` (entries in
// `paletteFormat`, `paletteCount` of them). Throws "Unhandled pixel format in convertpixelformat!"
// (in double quotes) for pairs it cannot convert.
std::uint32_t convertpixelformat(std::uint32_t value, std::int32_t from, std::int32_t to, const std::uint8_t* palette,
                                 std::int32_t paletteFormat, std::int32_t paletteCount = 0);
// The Direct3D format for textures of the pixel format, with its reports. Ids 0 to 11.
d3d9::D3DFORMAT ToD3DFormat(std::int32_t format);

}  // namespace kez
