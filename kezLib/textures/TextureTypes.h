// Plain records of the texture resources: the kinds of texture, the eight-field description,
// and the locked-pixel view of Texture::BeginDraw.
#pragma once

#include <cstdint>

namespace kez {

enum TextureType : std::int32_t {
    TextureTypeNone = 0,    // an image file whose kind is not recognised
    TextureType2D = 1,      // kez::Texture
    TextureTypeVolume = 2,  // recognised in image files; no class
    TextureTypeCube = 3,    // kez::CubeTexture
};

struct TextureDesc {
    std::int32_t mipLevels;
    std::int32_t width;         // level 0; the edge length of a cube texture
    std::int32_t height;
    std::int32_t depth;         // reported by an image file; 0 otherwise
    std::int32_t pixelFormat;   // PixelFormat; 8 = 32-bit ARGB
    std::int32_t reserved;      // always 0
    std::int32_t paletteCount;  // palette entries kept with the texture
    std::int32_t textureType;   // the TextureType CreateTexture is asked for
};

// Level 0 of a texture, locked for drawing by the CPU: 32-bit A8R8G8B8 pixels.
struct TextureLock {
    std::uint8_t* pixels = nullptr;  // first byte of level 0; null when the view is empty
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t pitch = 0;          // bytes from one row to the next
    std::int32_t bytesPerPixel = 4;

    // The pixel at (x, y); 0 outside the view.
    std::uint32_t GetPixel(std::int32_t x, std::int32_t y) const;
    // Writes the pixel at (x, y); nothing outside the view.
    void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t value);
    // Every pixel 0, when the pixels are 4 bytes wide.
    void Clear();
};

}  // namespace kez
