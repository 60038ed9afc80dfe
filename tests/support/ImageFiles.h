// Small image files written by hand for tests: a 24-bit BMP, uncompressed and DXT1 DDS files,
// and the framework's own image format.
#pragma once

#include "support/Files.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A bottom-up 24-bit BMP whose pixels (0xRRGGBB, row by row from the top) are given.
inline std::string Bmp(int width, int height, const std::vector<std::uint32_t>& pixels) {
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    std::string data;
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            row += static_cast<char>(p & 0xFF);
            row += static_cast<char>((p >> 8) & 0xFF);
            row += static_cast<char>((p >> 16) & 0xFF);
        }
        row.resize(static_cast<std::size_t>(rowBytes), '\0');
        data += row;
    }
    auto half = [](std::uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
    std::string file = "BM" + Word(static_cast<std::uint32_t>(54 + data.size())) + Word(0) + Word(54);
    file += Word(40) + Word(static_cast<std::uint32_t>(width)) + Word(static_cast<std::uint32_t>(height)) + half(1) +
            half(24) + Word(0) + Word(static_cast<std::uint32_t>(data.size())) + Word(2835) + Word(2835) + Word(0) +
            Word(0);
    return file + data;
}

constexpr std::uint32_t kDdsCubemapAllFaces = 0x200 | 0xFC00;
constexpr std::uint32_t kDdsVolume = 0x200000;

// A DDS header: 32-bit ARGB masks, or a FourCC code when `fourCC` is given.
inline std::string DdsHeader(int width, int height, std::uint32_t caps2, const char* fourCC = nullptr,
                             int depth = 0, int mipCount = 0) {
    std::string header = "DDS " + Word(124) + Word(0x1007 | (mipCount > 0 ? 0x20000u : 0u)) +
                         Word(static_cast<std::uint32_t>(height)) + Word(static_cast<std::uint32_t>(width)) + Word(0) +
                         Word(static_cast<std::uint32_t>(depth)) + Word(static_cast<std::uint32_t>(mipCount));
    for (int i = 0; i < 11; ++i) header += Word(0);
    if (fourCC != nullptr) {
        header += Word(32) + Word(0x4) + std::string(fourCC, 4) + Word(0) + Word(0) + Word(0) + Word(0) + Word(0);
    } else {
        header += Word(32) + Word(0x41) + Word(0) + Word(32) + Word(0x00FF0000) + Word(0x0000FF00) + Word(0x000000FF) +
                  Word(0xFF000000);
    }
    header += Word(0x1000) + Word(caps2) + Word(0) + Word(0) + Word(0);
    return header;
}

// 32-bit little-endian pixels.
inline std::string Pixels32(const std::vector<std::uint32_t>& pixels) {
    std::string bytes;
    for (std::uint32_t p : pixels) bytes += Word(p);
    return bytes;
}

// A file of the framework's own image format.
inline std::string OwnImage(const std::string& magic, int width, int height, int indexBits, int pixelFormat,
                            int paletteFormat, int paletteCount, const std::string& palette, const std::string& pixels) {
    return magic + Word(static_cast<std::uint32_t>(width)) + Word(static_cast<std::uint32_t>(height)) +
           Word(static_cast<std::uint32_t>(indexBits)) + Word(static_cast<std::uint32_t>(pixelFormat)) +
           Word(static_cast<std::uint32_t>(paletteFormat)) + Word(static_cast<std::uint32_t>(paletteCount)) + palette +
           pixels;
}

}  // namespace testsupport
