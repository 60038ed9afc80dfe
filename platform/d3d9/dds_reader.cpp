// DDS files: 2D, cube and volume textures, uncompressed (bit masks, luminance) or compressed
// with DXT1, DXT3 or DXT5. Every size and offset is checked against the file's length.
#include "d3d9/image_decoder.h"

#include <cstring>

namespace d3d9 {
namespace {

// Turns the bytes of a DDS file into an image description and, for 2D and cube textures, 32-bit
// ARGB pixels. ReadDdsInfo parses the header, picks an encoding and checks the dimensions; it does
// not look at the pixel data. DecodeDds calls it first, then works out how many bytes one face
// takes with its mip levels, compares that with the file's length and decodes level 0 of each
// face. Smaller levels count towards offsets but are not decoded, and a volume yields its
// description with no faces.
constexpr std::uint32_t kMagic = 0x20534444;  // "DDS "
constexpr std::size_t kHeaderSize = 4 + 124;
constexpr std::uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr std::uint32_t DDPF_FOURCC = 0x4;
constexpr std::uint32_t DDPF_RGB = 0x40;
constexpr std::uint32_t DDPF_LUMINANCE = 0x20000;
constexpr std::uint32_t DDSCAPS2_CUBEMAP = 0x200;
constexpr std::uint32_t DDSCAPS2_CUBEMAP_ALLFACES = 0xFC00;
constexpr std::uint32_t DDSCAPS2_VOLUME = 0x200000;

// Packs the first character into the lowest byte, so the result compares directly with a
// little-endian word read from the file.
constexpr std::uint32_t FourCC(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b) << 8 | static_cast<std::uint32_t>(c) << 16 |
           static_cast<std::uint32_t>(d) << 24;
}

// The caller must make sure that four bytes exist at the offset. The copy goes through memcpy
// because the offset need not suit the alignment of a 32-bit integer.
std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

struct Header {
    std::uint32_t flags, height, width, depth, mipCount;
    std::uint32_t formatFlags, fourCC, bitCount, masks[4];  // red, green, blue, alpha
    std::uint32_t caps2;
};

// Offsets count from the start of the file, magic included. The length test comes first, so the
// later reads, the last of which ends at byte 116, stay inside the 128 bytes it guarantees.
bool ReadHeader(const std::vector<std::uint8_t>& bytes, Header& header) {
    if (bytes.size() < kHeaderSize || Word(bytes, 0) != kMagic || Word(bytes, 4) != 124) return false;
    header.flags = Word(bytes, 8);
    header.height = Word(bytes, 12);
    header.width = Word(bytes, 16);
    header.depth = Word(bytes, 24);
    header.mipCount = Word(bytes, 28);
    header.formatFlags = Word(bytes, 80);
    header.fourCC = Word(bytes, 84);
    header.bitCount = Word(bytes, 88);
    for (int i = 0; i < 4; ++i) header.masks[i] = Word(bytes, 92 + 4 * i);
    header.caps2 = Word(bytes, 112);
    return true;
}

enum class Encoding { Unknown, Masks, Dxt1, Dxt3, Dxt5 };

Encoding EncodingOf(const Header& header) {
    // The four-character code takes precedence: once its flag is set, bit count and masks are not
    // considered, and an unlisted code is Unknown.
    if (header.formatFlags & DDPF_FOURCC) {
        if (header.fourCC == FourCC('D', 'X', 'T', '1')) return Encoding::Dxt1;
        if (header.fourCC == FourCC('D', 'X', 'T', '3')) return Encoding::Dxt3;
        if (header.fourCC == FourCC('D', 'X', 'T', '5')) return Encoding::Dxt5;
        return Encoding::Unknown;
    }
    // Whole bytes up to four are required because DecodeLevel copies bitCount / 8 bytes of each
    // pixel into a 32-bit value.
    bool bitCountKnown = header.bitCount == 8 || header.bitCount == 16 || header.bitCount == 24 || header.bitCount == 32;
    if ((header.formatFlags & (DDPF_RGB | DDPF_LUMINANCE)) != 0 && bitCountKnown) return Encoding::Masks;
    return Encoding::Unknown;
}

// Bytes of one level of one face (one slice for volumes times the depth).
std::uint64_t LevelBytes(Encoding encoding, const Header& header, std::uint32_t width, std::uint32_t height,
                         std::uint32_t depth) {
    if (encoding == Encoding::Masks) {
        return static_cast<std::uint64_t>(width) * height * depth * (header.bitCount / 8);
    }
    // Partial blocks are stored whole, hence the rounding up: a 5x5 DXT1 level takes 2 * 2 blocks
    // of 8 bytes, 32 in all, and a 1x1 level still takes 8.
    std::uint64_t blocks = static_cast<std::uint64_t>((width + 3) / 4) * ((height + 3) / 4) * depth;
    return blocks * (encoding == Encoding::Dxt1 ? 8 : 16);
}

// Halves a side once per level but never below 1: an 8x2 image at level 2 is 2x1. The level must
// be under 32, the width of the shifted type; ReadDdsInfo's limit on the level count ensures it.
std::uint32_t Smaller(std::uint32_t size, std::uint32_t level) {
    std::uint32_t smaller = size >> level;
    return smaller > 0 ? smaller : 1;
}

// Scales the masked field of a value to 8 bits; a missing mask gives `missing`.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask, std::uint32_t missing) {
    // With no bit set, the loop below would find no place to stop and the division would have a
    // maximum of 0.
    if (mask == 0) return missing;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    std::uint64_t maximum = mask >> shift;
    // For the mask 0xF800 the shift is 11 and the maximum 31, so the value 0x8000 holds 16 and
    // becomes 16 * 255 / 31 = 131.
    return static_cast<std::uint32_t>(((value & mask) >> shift) * 255 / maximum);
}

std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

std::uint32_t From565(std::uint16_t colour) {
    // Each field is stretched so that its maximum gives 255: 0x8410 holds 16, 32 and 16, which
    // become 131, 129 and 131.
    std::uint32_t r = (colour >> 11) & 31, g = (colour >> 5) & 63, b = colour & 31;
    return Argb(255, r * 255 / 31, g * 255 / 63, b * 255 / 31);
}

// The four colours of a DXT colour block; `threeColour` allows DXT1's transparent mode.
void BlockColours(const std::uint8_t* block, bool threeColour, std::uint32_t colours[4]) {
    std::uint16_t c0 = static_cast<std::uint16_t>(block[0] | block[1] << 8);
    std::uint16_t c1 = static_cast<std::uint16_t>(block[2] | block[3] << 8);
    colours[0] = From565(c0);
    colours[1] = From565(c1);
    // Weighs the two end colours channel by channel and leaves alpha opaque. With 255 and 0 in a
    // channel, weights 2 and 1 of 3 give 170.
    auto mix = [&](int w0, int w1, int total) {
        std::uint32_t result = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            std::uint32_t a = (colours[0] >> shift) & 0xFF, b = (colours[1] >> shift) & 0xFF;
            result |= ((a * w0 + b * w1) / total) << shift;
        }
        return result;
    };
    // The order of the two raw 16-bit values selects the mode. DXT3 and DXT5 carry their own
    // alpha, so they take the four-colour branch whatever the order.
    if (c0 > c1 || !threeColour) {
        colours[2] = mix(2, 1, 3);
        colours[3] = mix(1, 2, 3);
    } else {
        colours[2] = mix(1, 1, 2);
        colours[3] = 0;  // transparent black
    }
}

void DecodeBlock(Encoding encoding, const std::uint8_t* block, std::uint32_t out[16]) {
    // DXT3 and DXT5 blocks are 16 bytes, alpha in the first 8 and colour in the last 8; a DXT1
    // block is the colour part alone.
    const std::uint8_t* colourBlock = encoding == Encoding::Dxt1 ? block : block + 8;
    std::uint32_t colours[4];
    BlockColours(colourBlock, encoding == Encoding::Dxt1, colours);
    std::uint32_t indices = 0;
    std::memcpy(&indices, colourBlock + 4, 4);
    // Two bits per pixel, lowest bits first, running left to right and then down the 4x4 block.
    for (int i = 0; i < 16; ++i) out[i] = colours[(indices >> (2 * i)) & 3];
    if (encoding == Encoding::Dxt3) {
        for (int i = 0; i < 16; ++i) {
            // Two pixels share a byte, the low half first. Multiplying by 17 spreads 0 to 15 over
            // 0 to 255, so 8 becomes 136.
            std::uint32_t alpha = (block[i / 2] >> (4 * (i % 2))) & 0xF;
            out[i] = (out[i] & 0x00FFFFFFu) | (alpha * 17) << 24;
        }
    } else if (encoding == Encoding::Dxt5) {
        std::uint32_t a0 = block[0], a1 = block[1], alphas[8] = {a0, a1};
        // The order of the end values selects six steps between them, or four steps plus fixed 0
        // and 255. With 255 and 0 the first step is 6 * 255 / 7 = 218; with 0 and 255 it is 255 /
        // 5 = 51.
        if (a0 > a1) {
            for (int k = 1; k <= 6; ++k) alphas[1 + k] = ((7 - k) * a0 + k * a1) / 7;
        } else {
            for (int k = 1; k <= 4; ++k) alphas[1 + k] = ((5 - k) * a0 + k * a1) / 5;
            alphas[6] = 0;
            alphas[7] = 255;
        }
        std::uint64_t bits = 0;
        // The 3-bit indices cross byte boundaries (pixel 5 uses bits 15 to 17), so all 48 bits are
        // gathered into one integer first.
        for (int k = 0; k < 6; ++k) bits |= static_cast<std::uint64_t>(block[2 + k]) << (8 * k);
        for (int i = 0; i < 16; ++i) {
            out[i] = (out[i] & 0x00FFFFFFu) | alphas[(bits >> (3 * i)) & 7] << 24;
        }
    }
}

std::vector<std::uint32_t> DecodeLevel(Encoding encoding, const Header& header, const std::uint8_t* data,
                                       std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    if (encoding == Encoding::Masks) {
        const std::uint32_t bytesPerPixel = header.bitCount / 8;
        const bool luminance = (header.formatFlags & DDPF_LUMINANCE) != 0;
        const bool alpha = (header.formatFlags & DDPF_ALPHAPIXELS) != 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // Zeroed for each pixel because formats under 32 bits fill only the low bytes.
            std::uint32_t value = 0;
            std::memcpy(&value, data + i * bytesPerPixel, bytesPerPixel);
            // Alpha counts only when the header flags it; a missing alpha mask means opaque, while
            // a missing colour mask means 0.
            std::uint32_t a = alpha ? Channel(value, header.masks[3], 255) : 255;
            std::uint32_t r = Channel(value, header.masks[0], 0);
            // A luminance format describes its single channel with the red mask, and that value is
            // repeated for green and blue.
            std::uint32_t g = luminance ? r : Channel(value, header.masks[1], 0);
            std::uint32_t b = luminance ? r : Channel(value, header.masks[2], 0);
            pixels[i] = Argb(a, r, g, b);
        }
        return pixels;
    }
    const std::size_t blockSize = encoding == Encoding::Dxt1 ? 8 : 16;
    const std::uint32_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    for (std::uint32_t by = 0; by < blocksHigh; ++by) {
        for (std::uint32_t bx = 0; bx < blocksWide; ++bx) {
            std::uint32_t block[16];
            DecodeBlock(encoding, data + (static_cast<std::size_t>(by) * blocksWide + bx) * blockSize, block);
            for (std::uint32_t i = 0; i < 16; ++i) {
                std::uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Blocks at the right and bottom edges can reach past the image: a width of 6 uses
                // two blocks, and columns 6 and 7 are dropped.
                if (x < width && y < height) pixels[static_cast<std::size_t>(y) * width + x] = block[i];
            }
        }
    }
    return pixels;
}

}  // namespace

HRESULT ReadDdsInfo(const std::vector<std::uint8_t>& bytes, D3DXIMAGE_INFO* info) {
    Header header{};
    if (!ReadHeader(bytes, header) || EncodingOf(header) == Encoding::Unknown) return D3DXERR_INVALIDDATA;
    // If the header sets both flags, the reported type is the cube texture.
    const bool cube = (header.caps2 & DDSCAPS2_CUBEMAP) != 0;
    const bool volume = (header.caps2 & DDSCAPS2_VOLUME) != 0;
    const std::uint32_t depth = volume ? header.depth : 1;
    if (header.width == 0 || header.height == 0 || header.width > kLargestImageSide ||
        header.height > kLargestImageSide || depth == 0 || depth > kLargestImageSide) {
        return D3DXERR_INVALIDDATA;
    }
    std::uint32_t levels = (header.flags & DDSD_MIPMAPCOUNT) && header.mipCount > 0 ? header.mipCount : 1;
    // Smaller shifts by the level number, so 32 levels, with a highest shift of 31, is the most it
    // can take.
    if (levels > 32) return D3DXERR_INVALIDDATA;
    *info = D3DXIMAGE_INFO{header.width, header.height, depth, levels,
                           (header.formatFlags & DDPF_ALPHAPIXELS) || EncodingOf(header) != Encoding::Masks
                               ? D3DFMT_A8R8G8B8
                               : D3DFMT_X8R8G8B8,
                           cube ? D3DRTYPE_CUBETEXTURE : volume ? D3DRTYPE_VOLUMETEXTURE : D3DRTYPE_TEXTURE,
                           D3DXIFF_DDS};
    return D3D_OK;
}

HRESULT DecodeDds(const std::vector<std::uint8_t>& bytes, DecodedImage* image) {
    HRESULT result = ReadDdsInfo(bytes, &image->info);
    if (result < 0) return result;
    image->faces.clear();
    if (image->info.ResourceType == D3DRTYPE_VOLUMETEXTURE) return D3D_OK;
    Header header{};
    // The result needs no check, as ReadDdsInfo has just accepted the same bytes.
    ReadHeader(bytes, header);
    const Encoding encoding = EncodingOf(header);
    const bool cube = image->info.ResourceType == D3DRTYPE_CUBETEXTURE;
    // The loop below steps through six equally sized faces, so a cube map lacking some of them
    // could not be located this way.
    if (cube && (header.caps2 & DDSCAPS2_CUBEMAP_ALLFACES) != DDSCAPS2_CUBEMAP_ALLFACES) return D3DXERR_INVALIDDATA;
    // Each face holds all its levels before the next face starts.
    std::uint64_t faceBytes = 0;
    for (UINT level = 0; level < image->info.MipLevels; ++level) {
        faceBytes += LevelBytes(encoding, header, Smaller(header.width, level), Smaller(header.height, level), 1);
    }
    const int faceCount = cube ? 6 : 1;
    // Level 0 of the last face is the last byte read.
    const std::uint64_t lastByte = kHeaderSize + faceBytes * (faceCount - 1) +
                                   LevelBytes(encoding, header, header.width, header.height, 1);
    // The smaller levels of the last face may be cut off, since they are not read. A 4x4 DXT1 cube
    // with 3 levels has 24 bytes a face and needs 128 + 24 * 5 + 8 = 256 bytes.
    if (lastByte > bytes.size()) return D3DXERR_INVALIDDATA;
    for (int face = 0; face < faceCount; ++face) {
        const std::uint8_t* data = bytes.data() + kHeaderSize + faceBytes * face;
        image->faces.push_back(DecodeLevel(encoding, header, data, header.width, header.height));
    }
    return D3D_OK;
}

}  // namespace d3d9
