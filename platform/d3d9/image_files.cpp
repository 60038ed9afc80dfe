// D3DX's image-file operations: image information, textures and cube textures made from image
// files with a box-filtered mip chain, and the symbolic names of result codes.
#include "d3d9/d3dx9.h"
#include "d3d9/image_decoder.h"

#include <algorithm>
#include <cstring>

namespace d3d9 {
namespace {

// Copies one level's pixels into a locked surface.
void CopyInto(const D3DLOCKED_RECT& locked, const std::vector<std::uint32_t>& pixels, UINT width, UINT height) {
    // The pitch, in bytes, may exceed width * 4, so each row gets its own start. pixels must hold
    // width * height tightly packed values, and the lock must cover the whole level.
    for (UINT y = 0; y < height; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch,
                    pixels.data() + static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width) * 4);
    }
}

// The next smaller mip level: each texel the average of (up to) four.
std::vector<std::uint32_t> HalfSize(const std::vector<std::uint32_t>& pixels, UINT width, UINT height) {
    // Halves round down but never below 1, the same sizes that TextureImpl gives its levels: 8x2
    // is followed by 4x1, 2x1 and 1x1.
    const UINT w = width > 1 ? width / 2 : 1, h = height > 1 ? height / 2 : 1;
    std::vector<std::uint32_t> smaller(static_cast<std::size_t>(w) * h);
    for (UINT y = 0; y < h; ++y) {
        for (UINT x = 0; x < w; ++x) {
            // The clamp matters when a side is already 1: both samples then fall on the same
            // texel, so a 4x1 level averages each pair of neighbours, counted twice.
            const UINT x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
            const UINT y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
            const std::uint32_t four[4] = {pixels[y0 * width + x0], pixels[y0 * width + x1], pixels[y1 * width + x0],
                                           pixels[y1 * width + x1]};
            std::uint32_t average = 0;
            // Each 8-bit channel is averaged on its own, alpha included, so that no carry reaches
            // its neighbour. Adding 2 rounds to nearest: 10, 11, 11, 11 sum to 43, and 45 / 4
            // gives 11. The largest result is 1022 / 4 = 255.
            for (int shift = 0; shift < 32; shift += 8) {
                std::uint32_t sum = 0;
                for (std::uint32_t p : four) sum += (p >> shift) & 0xFF;
                average |= ((sum + 2) / 4) << shift;
            }
            smaller[static_cast<std::size_t>(y) * w + x] = average;
        }
    }
    return smaller;
}

// Both formats lay out a texel as the decoder's 0xAARRGGBB, so CopyInto can copy without
// converting; the X8 form merely ignores the top byte.
bool Supported32BitFormat(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

}  // namespace

HRESULT D3DXGetImageInfoFromFileA(const char* path, D3DXIMAGE_INFO* info) {
    // The check must come before the call, since a std::string cannot be built from a null
    // pointer.
    if (path == nullptr || info == nullptr) return D3DERR_INVALIDCALL;
    return ReadImageInfo(path, info);
}

// Gives the pixels of the first face only; for a cube file that is +X, while info still describes
// the cube. Both outputs are left untouched on failure.
HRESULT D3DXLoadImagePixelsFromFileA(const char* path, D3DXIMAGE_INFO* info, std::vector<std::uint32_t>* pixels) {
    if (path == nullptr || info == nullptr || pixels == nullptr) return D3DERR_INVALIDCALL;
    DecodedImage image;
    const HRESULT result = DecodeImage(path, &image);
    // Failing HRESULTs are the negative ones.
    if (result < 0) return result;
    if (image.faces.empty()) return D3DXERR_INVALIDDATA;  // a volume has no 2D picture
    *info = image.info;
    *pixels = std::move(image.faces[0]);
    return D3D_OK;
}

// Makes the texture at the file's own size, then fills each level from the one before it. A width
// or height of 0 or D3DX_DEFAULT takes the file's value: for a 256x128 image, 256 and 0 pass,
// while 512 gives D3DERR_INVALIDCALL. The filter, colour key and palette arguments are ignored.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* path, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD, DWORD,
                                     D3DCOLOR, D3DXIMAGE_INFO* sourceInfo, void*, IDirect3DTexture9** texture) {
    if (device == nullptr || path == nullptr || texture == nullptr || !Supported32BitFormat(format)) {
        return D3DERR_INVALIDCALL;
    }
    DecodedImage image;
    HRESULT result = DecodeImage(path, &image);
    if (result < 0) return result;
    if (image.faces.empty()) return D3DXERR_INVALIDDATA;  // a volume has no 2D picture
    // Other sizes than the file's are not asked for by the framework.
    if ((width != D3DX_DEFAULT && width != 0 && width != image.info.Width) ||
        (height != D3DX_DEFAULT && height != 0 && height != image.info.Height)) {
        return D3DERR_INVALIDCALL;
    }
    // In Direct3D, 0 levels asks for the full mip chain.
    const UINT levels = mipLevels == D3DX_DEFAULT ? 0 : mipLevels;
    IDirect3DTexture9* created = nullptr;
    result = device->CreateTexture(image.info.Width, image.info.Height, levels, usage, format, pool, &created, nullptr);
    if (result < 0) return result;
    std::vector<std::uint32_t> pixels = std::move(image.faces[0]);
    UINT w = image.info.Width, h = image.info.Height;
    // The count comes from the texture, because a request for 0 levels leaves it to the device.
    for (UINT level = 0; level < created->GetLevelCount(); ++level) {
        D3DLOCKED_RECT locked{};
        if (created->LockRect(level, &locked, nullptr, 0) < 0) {
            // The caller has not been given the texture yet, so this function must release it.
            created->Release();
            return D3DERR_INVALIDCALL;
        }
        CopyInto(locked, pixels, w, h);
        created->UnlockRect(level);
        // w and h must still be the size of the level just copied, so they are halved only after
        // this call.
        pixels = HalfSize(pixels, w, h);
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    if (sourceInfo != nullptr) *sourceInfo = image.info;
    *texture = created;
    return D3D_OK;
}

// Accepts only a file that holds a cube with six square faces; a plain 2D image gives
// D3DXERR_INVALIDDATA. The size follows the same rule as in D3DXCreateTextureFromFileExA: 0,
// D3DX_DEFAULT or exactly the file's.
HRESULT D3DXCreateCubeTextureFromFileExA(IDirect3DDevice9* device, const char* path, UINT size, UINT mipLevels,
                                         DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD, DWORD, D3DCOLOR,
                                         D3DXIMAGE_INFO* sourceInfo, void*, IDirect3DCubeTexture9** texture) {
    if (device == nullptr || path == nullptr || texture == nullptr || !Supported32BitFormat(format)) {
        return D3DERR_INVALIDCALL;
    }
    DecodedImage image;
    HRESULT result = DecodeImage(path, &image);
    if (result < 0) return result;
    if (image.info.ResourceType != D3DRTYPE_CUBETEXTURE || image.faces.size() != 6 ||
        image.info.Width != image.info.Height) {
        return D3DXERR_INVALIDDATA;
    }
    if (size != D3DX_DEFAULT && size != 0 && size != image.info.Width) return D3DERR_INVALIDCALL;
    IDirect3DCubeTexture9* created = nullptr;
    result = device->CreateCubeTexture(image.info.Width, mipLevels == D3DX_DEFAULT ? 0 : mipLevels, usage, format,
                                       pool, &created, nullptr);
    if (result < 0) return result;
    // The decoded faces are in the order of D3DCUBEMAP_FACES, +X first, so the index can be cast
    // to the enumeration.
    for (UINT face = 0; face < 6; ++face) {
        std::vector<std::uint32_t> pixels = std::move(image.faces[face]);
        // Each face starts again from the full edge and builds its own chain; no texel is blended
        // across a border between faces.
        UINT edge = image.info.Width;
        for (UINT level = 0; level < created->GetLevelCount(); ++level) {
            D3DLOCKED_RECT locked{};
            created->LockRect(static_cast<D3DCUBEMAP_FACES>(face), level, &locked, nullptr, 0);
            CopyInto(locked, pixels, edge, edge);
            created->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), level);
            pixels = HalfSize(pixels, edge, edge);
            edge = edge > 1 ? edge / 2 : 1;
        }
    }
    if (sourceInfo != nullptr) *sourceInfo = image.info;
    *texture = created;
    return D3D_OK;
}

// Looks for an exact match, so a success code other than D3D_OK also gives "Unknown". The strings
// are literals: they stay valid and the caller must not free them.
const char* DXGetErrorStringA(HRESULT result) {
    struct Name {
        HRESULT code;
        const char* text;
    };
    static const Name kNames[] = {
        {D3D_OK, "S_OK"},
        {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
        {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
        {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
        {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
        {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
        {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
        {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
        {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_FAIL, "E_FAIL"},
    };
    for (const Name& name : kNames) {
        if (name.code == result) return name.text;
    }
    return "Unknown";
}

}  // namespace d3d9
