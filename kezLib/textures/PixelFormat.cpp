// Pixel formats: sizes, conversions and their Direct3D formats.
#include "textures/PixelFormat.h"

#include "diagnostics/Console.h"

#include <cstring>
#include <stdexcept>

namespace kez {
namespace {

// Converts single pixel values between formats and maps format ids to Direct3D ones. Apart from
// identical formats, convertpixelformat needs ARGB8888 as its source or its target. FromArgb8888
// packs, the switch in convertpixelformat unpacks, and PaletteColour looks up an index and calls
// back into convertpixelformat for the entry found. Pairs outside these paths end in an exception,
// which image loading uses as a test of the format.
constexpr d3d9::D3DFORMAT D3DFMT_A1R5G5B5 = static_cast<d3d9::D3DFORMAT>(25);
constexpr d3d9::D3DFORMAT D3DFMT_A4R4G4B4 = static_cast<d3d9::D3DFORMAT>(26);
constexpr d3d9::D3DFORMAT D3DFMT_A8B8G8R8 = static_cast<d3d9::D3DFORMAT>(32);
constexpr d3d9::D3DFORMAT D3DFMT_R32F = static_cast<d3d9::D3DFORMAT>(114);

[[noreturn]] void Unhandled() { throw std::runtime_error("\"Unhandled pixel format in convertpixelformat!\""); }

std::uint32_t SwapRedBlue(std::uint32_t value) {
    // Alpha and green stay in place: 0x11223344 becomes 0x11443322. Swapping twice restores the
    // value, so one function serves both directions.
    return (value & 0xFF00FF00u) | (value & 0xFFu) << 16 | (value >> 16 & 0xFFu);
}

std::uint32_t FromArgb8888(std::uint32_t value, std::int32_t to) {
    const std::uint32_t a = value >> 24, r = value >> 16 & 0xFF, g = value >> 8 & 0xFF, b = value & 0xFF;
    switch (to) {
        // Each channel loses its low bits and alpha is dropped: 0xFF804020 gives 16, 16 << 5 and 4
        // << 11, together 0x2210.
        case ABGR0565: return (r >> 3) | (g >> 2) << 5 | (b >> 3) << 11;
        // Alpha keeps only its top bit, so 128 and above count as opaque.
        case ABGR1555: return (r >> 3) | (g >> 3) << 5 | (b >> 3) << 10 | (a >> 7) << 15;
        case ABGR4444: return (r >> 4) | (g >> 4) << 4 | (b >> 4) << 8 | (a >> 4) << 12;
        case ABGR8888: return SwapRedBlue(value);
        default: Unhandled();
    }
}

std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// The palette entry of an index as an ARGB8888 texel, so that palette colours show as they are
// stored. Palettes are ABGR8888 or ARGB8888; an index without an entry has no colour and reads 0.
std::uint32_t PaletteColour(std::uint32_t index, const std::uint8_t* palette, std::int32_t paletteFormat,
                            std::int32_t paletteCount) {
    // Tested before the palette pointer, so that a trial conversion without a palette still
    // refuses a wrong palette format.
    if (paletteFormat != ABGR8888 && paletteFormat != ARGB8888) Unhandled();
    if (palette == nullptr || index >= static_cast<std::uint32_t>(paletteCount)) return 0;
    std::uint32_t entry = 0;
    std::memcpy(&entry, palette + index * 4, 4);
    // The call goes only one level deep, as the palette format cannot be Palettized here.
    return convertpixelformat(entry, paletteFormat, ARGB8888, nullptr, 0);
}

}  // namespace

std::int32_t BytesPerPixel(std::int32_t format) {
    switch (format) {
        case ABGR0565:
        case ABGR1555:
        case ABGR4444: return 2;
        case ABGR8888:
        case ARGB8888: return 4;
        default: return 0;
    }
}

std::uint32_t convertpixelformat(std::uint32_t value, std::int32_t from, std::int32_t to, const std::uint8_t* palette,
                                 std::int32_t paletteFormat, std::int32_t paletteCount) {
    // Comes first, so equal formats pass unchanged even where no conversion exists, as with R32F.
    if (from == to) return value;
    if (from == ARGB8888) return FromArgb8888(value, to);
    if (to != ARGB8888) Unhandled();
    switch (from) {
        // Widening only shifts and leaves the low bits zero: 31 becomes 248 and 63 becomes 252.
        // The format has no alpha, so the result is opaque.
        case ABGR0565: return Argb(255, (value & 31) << 3, (value >> 5 & 63) << 2, (value >> 11 & 31) << 3);
        case ABGR1555:
            return Argb(value & 0x8000 ? 255 : 0, (value & 31) << 3, (value >> 5 & 31) << 3, (value >> 10 & 31) << 3);
        case ABGR4444:
            // All four channels, alpha too, are widened by a shift: 15 becomes 240.
            return Argb((value >> 12 & 15) << 4, (value & 15) << 4, (value >> 4 & 15) << 4, (value >> 8 & 15) << 4);
        case ABGR8888: return SwapRedBlue(value);
        case Palettized: return PaletteColour(value, palette, paletteFormat, paletteCount);
        default: Unhandled();
    }
}

d3d9::D3DFORMAT ToD3DFormat(std::int32_t format) {
    switch (format) {
        // The returned format has red and blue in each other's place, so texels need converting
        // before they are stored in such a texture.
        case ABGR0565: Console::Print("$3Error$0: DirectX doesn't support ABGR0565, returning ARGB0565 instead.");
            return d3d9::D3DFMT_R5G6B5;
        case ARGB0565: return d3d9::D3DFMT_R5G6B5;
        case ABGR1555: Console::Print("$3Error$0: DirectX doesn't support ABGR1555, returning ARGB1555 instead.");
            return D3DFMT_A1R5G5B5;
        case ARGB1555: return D3DFMT_A1R5G5B5;
        case ABGR4444: Console::Print("$3Error$0: DirectX doesn't support ABGR4444, returning ARGB4444 instead.");
            return D3DFMT_A4R4G4B4;
        case ARGB4444: return D3DFMT_A4R4G4B4;
        case ABGR8888: return D3DFMT_A8B8G8R8;
        case ARGB8888: return d3d9::D3DFMT_A8R8G8B8;
        case PixelFormatUnassigned: Console::Print("$3Error$0: Unknown texture format %d", format);
            return d3d9::D3DFMT_UNKNOWN;
        case R32F: return D3DFMT_R32F;
        case Palettized: Console::Print("$3Error$0: Palettized formats not currently supported on DX-side.");
            return d3d9::D3DFMT_UNKNOWN;
        default: return d3d9::D3DFMT_UNKNOWN;
    }
}

}  // namespace kez
