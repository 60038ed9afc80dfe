// Reading the framework's own image files. Every count in the header is checked against the
// bytes the file holds before anything is allocated.
#include "textures/ImageFile.h"

#include "diagnostics/Console.h"
#include "graphics/KEZD3DEngine.h"
#include "resources/FileReader.h"
#include "textures/PixelFormat.h"
#include "textures/Texture.h"

#include <stdexcept>

using namespace d3d9;

namespace kez {
namespace {

// Loads one of the framework's image files into a texture. LoadImageFile takes the magic, six
// header values, the palette and then the pixels, which it converts one at a time into the locked
// level of a new ARGB texture. The reader's position links these steps, so they must run in file
// order. Failures leave as exceptions, by which time the texture's description and palette may
// already be filled in.
constexpr std::uint32_t kHeaderSize = 28;

// The values are signed and unchecked as read: width and height must be tested for being positive,
// and the palette count for being above zero, before they are used as sizes.
struct ImageHeader {
    std::int32_t width, height, indexBits, pixelFormat, paletteFormat, paletteCount;
};

[[noreturn]] void Fail() { throw std::runtime_error("Texture load failed!"); }

// Bytes the pixels take in the file.
std::uint64_t PixelBytes(const ImageHeader& header) {
    // Widened before multiplying, since 65536 x 65536 would wrap to 0 in 32 bits. Even the two
    // largest sizes at 4 bytes a pixel fit in 64 bits.
    const std::uint64_t pixels = static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
    // An odd count of 4-bit pixels rounds up: 3 x 3 pixels take 5 bytes. Any other index width
    // counts as one byte a pixel, and ReadPixelValue must read by the same rule.
    if (header.pixelFormat == Palettized) return header.indexBits == 4 ? (pixels + 1) / 2 : pixels;
    // A format without a stored size gives 0 and so passes the size check; the trial conversion in
    // LoadImageFile then refuses it.
    return pixels * static_cast<std::uint64_t>(BytesPerPixel(header.pixelFormat));
}

// The next pixel's value, in file order; `nibble` counts pixels of a 4-bit palettized image.
std::uint32_t ReadPixelValue(FileReader& reader, const ImageHeader& header, std::uint64_t& nibble,
                             std::uint8_t& heldByte) {
    if (header.pixelFormat == Palettized) {
        if (header.indexBits == 4) {
            // Two pixels a byte, low half first; pixels run on across row ends.
            if (nibble++ % 2 == 0) {
                heldByte = 0;
                reader.ReadBytes(&heldByte, 1);
                return heldByte & 0x0F;
            }
            // The odd pixel takes the high half of the byte read for the one before, without
            // another read: 0x21 gives 1, then 2.
            return heldByte >> 4;
        }
        std::uint8_t index = 0;
        reader.ReadBytes(&index, 1);
        return index;
    }
    std::uint32_t value = 0;
    std::uint8_t bytes[4] = {};
    const std::int32_t size = BytesPerPixel(header.pixelFormat);
    reader.ReadBytes(bytes, static_cast<std::size_t>(size));
    // The lowest byte comes first in the file: 0x34 0x12 gives 0x1234.
    for (std::int32_t i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return value;
}

}  // namespace

void LoadImageFile(Texture& texture, const std::string& path) {
    FileReader reader(path);
    char magic[4] = {};
    reader.ReadBytes(magic, 4);
    const bool known = magic[0] == 'k' && magic[1] == 'e' && magic[2] == 'z' && (magic[3] == '3' || magic[3] == '4');
    if (!reader.IsOpen() || reader.Size() < kHeaderSize || !known) {
        Console::Print("File \"%s\" has invalid format!", path.c_str());
        Fail();
    }
    ImageHeader header{};
    header.width = reader.ReadWord();
    header.height = reader.ReadWord();
    header.indexBits = reader.ReadWord();
    header.pixelFormat = reader.ReadWord();
    header.paletteFormat = reader.ReadWord();
    header.paletteCount = reader.ReadWord();
    texture.desc.width = header.width;
    texture.desc.height = header.height;
    // This stays the file's format, although the device texture made below is A8R8G8B8.
    texture.desc.pixelFormat = header.pixelFormat;
    texture.desc.paletteCount = header.paletteCount;

    // A count of zero or less means no palette; the pixels then follow the header directly.
    if (header.paletteCount > 0) {
        const std::uint64_t paletteBytes = static_cast<std::uint64_t>(header.paletteCount) *
                                           static_cast<std::uint64_t>(BytesPerPixel(header.paletteFormat));
        if (paletteBytes > reader.Remaining()) {
            reader.ReportDamage("its palette runs past its end");
            Fail();
        }
        texture.palette.resize(static_cast<std::size_t>(paletteBytes));
        reader.ReadBytes(texture.palette.data(), texture.palette.size());
    }
    // A size the pixel data cannot hold is refused before the texture is made.
    if (header.width <= 0 || header.height <= 0 || PixelBytes(header) > reader.Remaining()) {
        reader.ReportDamage("its pixels run past its end");
        Fail();
    }
    // A format that cannot be converted fails here, before the texture is made.
    convertpixelformat(0, header.pixelFormat, ARGB8888, nullptr, header.paletteFormat);

    IDirect3DDevice9* device = TheEngine().GetDevice();
    IDirect3DTexture9* created = nullptr;
    if (device == nullptr || win32::FAILED(device->CreateTexture(static_cast<UINT>(header.width),
                                                                 static_cast<UINT>(header.height), 1, 0,
                                                                 D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &created, nullptr))) {
        Console::Print("$3Error$0: Failed to create texture (%dx%d): ID3DDevice9::CreateTexture failed!", header.width,
                       header.height);
        Fail();
    }
    // The texture gets the new object before the lock, the first later step that can throw.
    texture.SetD3DTexture(SharedComPtr<IDirect3DTexture9>(created));
    D3DLOCKED_RECT locked{};
    if (win32::FAILED(created->LockRect(0, &locked, nullptr, 0))) Fail();
    // Runs over the whole image and is not reset for each row: in a 4-bit image 3 pixels wide, the
    // second row begins with the high half of the second byte.
    std::uint64_t nibble = 0;
    std::uint8_t heldByte = 0;
    try {
        for (std::int32_t y = 0; y < header.height; ++y) {
            // Pitch counts bytes and may be larger than width times 4, so each row is found by
            // byte offset.
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) +
                                                          static_cast<std::ptrdiff_t>(y) * locked.Pitch);
            for (std::int32_t x = 0; x < header.width; ++x) {
                const std::uint32_t value = ReadPixelValue(reader, header, nibble, heldByte);
                // A negative count is passed as 0. PaletteColour compares it as unsigned, where -1
                // would be 4294967295 and let every smaller index through.
                row[x] = convertpixelformat(value, header.pixelFormat, ARGB8888, texture.palette.data(),
                                            header.paletteFormat, header.paletteCount > 0 ? header.paletteCount : 0);
            }
        }
    } catch (...) {
        // Reading or converting can throw, and the level must not stay locked when the error
        // passes on.
        created->UnlockRect(0);
        throw;
    }
    created->UnlockRect(0);
}

}  // namespace kez
