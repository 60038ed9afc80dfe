// Image files for D3DX: the header of png, jpg, bmp, gif and tga read by hand (so that an image
// too large for a texture is refused before it is decoded), their pixels decoded by SDL2_image,
// and DDS files passed to our own reader.
#include "d3d9/image_decoder.h"
#include "win32/platform_state.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace d3d9 {
namespace {

// No image a texture can hold is stored in more bytes than this.
constexpr std::size_t kLargestImageFile = 256u << 20;

// Reads at most kLargestImageFile bytes. The reason for a failure is dropped here, and both
// callers turn false into D3DERR_NOTFOUND.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::string text, why;
    if (!platform::ReadRegularFile(path, kLargestImageFile, text, why)) return false;
    bytes.assign(text.begin(), text.end());
    return true;
}

// Folds count bytes, at most 4, with the first as the most significant: 01 00 gives 256. There is
// no bounds check, so the caller must first make sure that at + count lies within b.
std::uint32_t BigEndian(const std::vector<std::uint8_t>& b, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | b[at + i];
    return value;
}

// The same fold from the last byte backwards: 00 01 gives 256. The caller checks the bounds here
// too.
std::uint32_t LittleEndian(const std::vector<std::uint8_t>& b, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | b[at + i];
    return value;
}

// The text after the last dot, in lower case: "Logo.TGA" gives "tga", and a path without a dot
// gives an empty string. The cast to unsigned char is needed because tolower is undefined for
// negative values.
std::string LowerExtension(const std::string& path) {
    std::size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// Width and height from a JPEG's first start-of-frame marker.
bool JpegSize(const std::vector<std::uint8_t>& b, std::uint32_t& width, std::uint32_t& height) {
    // Starts behind the two-byte FF D8 that ReadCommonHeader has matched.
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return false;
        std::uint8_t marker = b[at + 1];
        // A marker may be preceded by extra FF fill bytes, so step one byte and look again.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // The length counts its own two bytes but not the two of the marker.
        std::uint32_t length = BigEndian(b, at + 2, 2);
        // C4, C8 and CC lie in the same range but do not start a frame, so they are skipped like
        // other segments.
        bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // Marker, length and one precision byte take 5 bytes, then height and width take 2
            // each; height comes first.
            if (at + 9 > b.size()) return false;
            height = BigEndian(b, at + 5, 2);
            width = BigEndian(b, at + 7, 2);
            return true;
        }
        if (length < 2) return false;
        // With a first segment of length 16 at offset 2, the next marker is at 2 + 2 + 16 = 20.
        at += 2 + length;
    }
    return false;
}

// The header of a file that SDL2_image decodes; false when it is not one of them.
bool ReadCommonHeader(const std::vector<std::uint8_t>& b, const std::string& path, D3DXIMAGE_INFO& info) {
    std::uint32_t width = 0, height = 0;
    D3DXIMAGE_FILEFORMAT format;
    // Each branch checks the size before it reads, as the byte readers do not. The PNG width is at
    // 16: 8 bytes of signature, then 4 of chunk length and 4 of chunk type.
    if (b.size() >= 24 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
        width = BigEndian(b, 16, 4);
        height = BigEndian(b, 20, 4);
        format = D3DXIFF_PNG;
    } else if (b.size() >= 10 && (std::memcmp(b.data(), "GIF87a", 6) == 0 || std::memcmp(b.data(), "GIF89a", 6) == 0)) {
        width = LittleEndian(b, 6, 2);
        height = LittleEndian(b, 8, 2);
        format = D3DXIFF_GIF;
    } else if (b.size() >= 26 && b[0] == 'B' && b[1] == 'M') {
        width = LittleEndian(b, 18, 4);
        // A negative BMP height marks rows stored top to bottom; only its magnitude is the size.
        // It is widened to 64 bits first because the lowest 32-bit value has no positive
        // counterpart.
        std::int32_t signedHeight = static_cast<std::int32_t>(LittleEndian(b, 22, 4));
        height = static_cast<std::uint32_t>(signedHeight < 0 ? -static_cast<std::int64_t>(signedHeight) : signedHeight);
        format = D3DXIFF_BMP;
    } else if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        if (!JpegSize(b, width, height)) return false;
        format = D3DXIFF_JPG;
    } else if (b.size() >= 18 && LowerExtension(path) == "tga") {
        width = LittleEndian(b, 12, 2);
        height = LittleEndian(b, 14, 2);
        format = D3DXIFF_TGA;
    } else {
        return false;
    }
    if (width == 0 || height == 0 || width > kLargestImageSide || height > kLargestImageSide) return false;
    // info is written only once the size has passed. The format is the one DecodeImage converts
    // to, not the one stored in the file.
    info = D3DXIMAGE_INFO{width, height, 1, 1, D3DFMT_A8R8G8B8, D3DRTYPE_TEXTURE, format};
    return true;
}

bool IsDds(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "DDS ", 4) == 0;
}

}  // namespace

HRESULT ReadImageInfo(const std::string& path, D3DXIMAGE_INFO* info) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return D3DERR_NOTFOUND;
    if (IsDds(bytes)) return ReadDdsInfo(bytes, info);
    return ReadCommonHeader(bytes, path, *info) ? D3D_OK : D3DXERR_INVALIDDATA;
}

HRESULT DecodeImage(const std::string& path, DecodedImage* image) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return D3DERR_NOTFOUND;
    if (IsDds(bytes)) return DecodeDds(bytes, image);
    // The size limit is applied here, before SDL2_image allocates anything for the pixels.
    if (!ReadCommonHeader(bytes, path, image->info)) return D3DXERR_INVALIDDATA;

    // The stream reads from bytes in place, so the vector must stay unchanged until decoding ends.
    // The cast to int fits because ReadWholeFile stops at 256 MiB.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    std::string extension = LowerExtension(path);
    // The 1 makes SDL2_image close the stream, on failure as well. The extension tells it the type
    // where the content cannot, as with tga.
    SDL_Surface* decoded = IMG_LoadTyped_RW(stream, 1, extension.c_str());
    if (decoded == nullptr) return D3DXERR_INVALIDDATA;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (argb == nullptr) return E_OUTOFMEMORY;
    // The decoded surface's size replaces the header's, so that info agrees with the number of
    // pixels returned.
    image->info.Width = static_cast<UINT>(argb->w);
    image->info.Height = static_cast<UINT>(argb->h);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(argb->w) * argb->h);
    // Rows are copied one at a time because a surface's pitch may be larger than width * 4, while
    // the result is tightly packed.
    for (int y = 0; y < argb->h; ++y) {
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * argb->w,
                    static_cast<std::uint8_t*>(argb->pixels) + static_cast<std::size_t>(y) * argb->pitch,
                    static_cast<std::size_t>(argb->w) * 4);
    }
    SDL_FreeSurface(argb);
    image->faces.assign(1, std::move(pixels));
    return D3D_OK;
}

}  // namespace d3d9
