// Reading image files for D3DX: the header of every supported format, and the pixels of level 0
// as 0xAARRGGBB values (png, jpg, bmp, gif and tga through SDL2_image; DDS by our own reader).
// Internal to platform/.
#pragma once

#include "d3d9/d3dx9.h"

#include <cstdint>
#include <string>
#include <vector>

namespace d3d9 {

// The largest width, height or depth accepted: the largest texture the device creates (as on
// the Direct3D 9 hardware of its time); a larger image could never become a texture.
constexpr UINT kLargestImageSide = 8192;

struct DecodedImage {
    D3DXIMAGE_INFO info{};
    // Level 0 of each face: one face for a 2D texture, six (+X, -X, +Y, -Y, +Z, -Z) for a cube.
    std::vector<std::vector<std::uint32_t>> faces;
};

// The file's description from its header; an error result when the file cannot be read or is
// not an image this reader knows.
HRESULT ReadImageInfo(const std::string& path, D3DXIMAGE_INFO* info);
// The file's description and pixels; volume textures give their description and no pixels.
HRESULT DecodeImage(const std::string& path, DecodedImage* image);

// DDS files, by our own reader.
HRESULT ReadDdsInfo(const std::vector<std::uint8_t>& bytes, D3DXIMAGE_INFO* info);
HRESULT DecodeDds(const std::vector<std::uint8_t>& bytes, DecodedImage* image);

}  // namespace d3d9
