// Texture and cube-texture construction, the CPU drawing view, and their trace lines.
#include "textures/Texture.h"

#include "diagnostics/Console.h"
#include "graphics/KEZD3DEngine.h"
#include "textures/ImageFile.h"
#include "textures/PixelFormat.h"

#include <cstring>
#include <stdexcept>

using namespace d3d9;
using win32::FAILED;

namespace kez {
namespace {

// Builds 2D and cube textures from a file or a description, and gives the 2D ones direct access to
// their pixels. Each constructor leaves a device texture and a filled-in `desc`, or throws. Files
// of the framework's own format go through LoadImageFile, other files through D3DX. Drawing runs
// from BeginDraw, which locks level 0, through the TextureLock it returns, to EndDraw, and the
// view's pointer is good only between those two calls.
constexpr std::int32_t kLargestMipLevels = 16;

// The description of a loaded texture: level 0's size, 32-bit ARGB, the level count.
void DescribeLoaded(TextureDesc& desc, const D3DSURFACE_DESC& level0, DWORD levels) {
    desc.width = static_cast<std::int32_t>(level0.Width);
    desc.height = static_cast<std::int32_t>(level0.Height);
    desc.depth = 0;
    // Fixed rather than read from the level, because both file loaders ask D3DX for A8R8G8B8.
    desc.pixelFormat = ARGB8888;
    desc.reserved = 0;
    desc.paletteCount = 0;
    desc.mipLevels = static_cast<std::int32_t>(levels);
}

// The search covers the whole path, directories included, and respects case: "a.ki" goes to
// LoadImageFile, "a.KI" to D3DX.
bool IsOwnImageFormat(const std::string& path) {
    return path.find(".kezimg") != std::string::npos || path.find(".ki") != std::string::npos;
}

}  // namespace

BaseTexture::BaseTexture(const std::string& name, const std::string& filename, std::int32_t kind)
    : Resource(name, filename, ResourceTypeTexture), textureKind(kind) {
    // LoadImageFile does not set the level count, so this 1 is what describes its one-level
    // textures.
    desc.mipLevels = 1;
}

BaseTexture::~BaseTexture() = default;

// When this constructor throws, the destructor does not run, so its trace line appears only for
// textures whose construction was completed.
Texture::Texture(const std::string& name, const std::string& filename)
    : BaseTexture(name, filename, TextureType2D), sourcePath(filename) {
    if (IsOwnImageFormat(filename)) {
        LoadImageFile(*this, filename);
    } else {
        IDirect3DTexture9* loaded = nullptr;
        // Size and level count are left to D3DX, so the description is taken from the texture that
        // comes out, not from the file.
        if (FAILED(D3DXCreateTextureFromFileExA(TheEngine().GetDevice(), filename.c_str(), D3DX_DEFAULT, D3DX_DEFAULT,
                                                D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                D3DX_DEFAULT, 0, nullptr, nullptr, &loaded))) {
            Console::Print("$3Error$0: Failed to create texture from file %s!", filename.c_str());
            throw std::runtime_error("Texture load failed!");
        }
        // The smart pointer takes the texture before the next check, so a throw there leaves its
        // release to member cleanup.
        texture = SharedComPtr<IDirect3DTexture9>(loaded);
        D3DSURFACE_DESC level0{};
        if (FAILED(texture->GetLevelDesc(0, &level0))) {
            Console::Print("$3Error$0: Failed to get texture description for texture in \"%s\"!", filename.c_str());
            throw std::runtime_error("Texture load failed!");
        }
        DescribeLoaded(desc, level0, texture->GetLevelCount());
    }
    Console::Print("Texture::Texture(\"%s\",\"%s\")", name.c_str(), filename.c_str());
}

Texture::Texture(const std::string& name, const TextureDesc& description)
    : BaseTexture(name, "", TextureType2D) {
    // Copied whole, then partly overwritten: the caller's size and level count stay, while the
    // format becomes ARGB8888 whatever was asked for.
    desc = description;
    // Direct3D reads a level count of 0 as a request for the full chain, which would leave `desc`
    // with a count that is not the real one.
    if (desc.mipLevels < 1) throw std::runtime_error("At least one mip level must be present!");
    if (desc.mipLevels > kLargestMipLevels) throw std::runtime_error("Too many mip levels specified!");
    desc.paletteCount = 0;
    desc.depth = 0;
    desc.pixelFormat = ARGB8888;
    desc.reserved = 0;
    IDirect3DDevice9* device = TheEngine().GetDevice();
    IDirect3DTexture9* created = nullptr;
    // The null test must come first, as the call after it goes through the device.
    if (device == nullptr ||
        FAILED(device->CreateTexture(static_cast<UINT>(desc.width), static_cast<UINT>(desc.height),
                                     static_cast<UINT>(desc.mipLevels), 0, ToD3DFormat(desc.pixelFormat),
                                     D3DPOOL_MANAGED, &created, nullptr))) {
        Console::Print("$3Error:$0 %s\n", "Failed to create texture");
        throw std::runtime_error("Failed to create texture");
    }
    texture = SharedComPtr<IDirect3DTexture9>(created);
    Console::Print("Texture::Texture(\"%s\",%d,%d)", name.c_str(), desc.width, desc.height);
}

Texture::~Texture() {
    Console::Print("Texture::~Texture(\"%s\",%d,%d)", GetName().c_str(), desc.width, desc.height);
}

TextureLock Texture::BeginDraw() {
    D3DLOCKED_RECT locked{};
    // The null rectangle locks the whole level, and flags of 0 allow both reading and writing.
    // Each successful lock needs its EndDraw before the next BeginDraw, as Direct3D refuses to
    // lock a level twice.
    if (!texture || FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
        Console::Print("$3Error$0: Texture::BeginDraw() failed!");
        throw std::runtime_error("Texture lock failed!");
    }
    TextureLock view;
    view.pixels = static_cast<std::uint8_t*>(locked.pBits);
    view.width = desc.width;
    view.height = desc.height;
    // The distance between rows in bytes, which can be more than width times 4.
    view.pitch = locked.Pitch;
    // Holds for every 2D texture here, since all three ways of making one ask for a 32-bit format.
    view.bytesPerPixel = 4;
    return view;
}

// Views handed out by BeginDraw keep their raw pointer after this and must no longer be used;
// nothing in them shows that the lock has ended.
void Texture::EndDraw() {
    if (!texture || FAILED(texture->UnlockRect(0))) {
        Console::Print("$3Error$0: Texture::EndDraw() failed!");
        throw std::runtime_error("Texture unlock failed!");
    }
}

CubeTexture::CubeTexture(const std::string& name, const std::string& filename)
    : BaseTexture(name, filename, TextureTypeCube), sourcePath(filename) {
    IDirect3DCubeTexture9* loaded = nullptr;
    if (FAILED(D3DXCreateCubeTextureFromFileExA(TheEngine().GetDevice(), filename.c_str(), D3DX_DEFAULT, D3DX_DEFAULT,
                                                0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                nullptr, nullptr, &loaded))) {
        Console::Print("$3Failed to create texture from file %s!", filename.c_str());
        throw std::runtime_error("Texture load failed!");
    }
    texture = SharedComPtr<IDirect3DCubeTexture9>(loaded);
    D3DSURFACE_DESC level0{};
    if (FAILED(texture->GetLevelDesc(0, &level0))) {
        Console::Print("$3Failed to get texture description for texture in \"%s\"!", filename.c_str());
        throw std::runtime_error("Texture load failed!");
    }
    DescribeLoaded(desc, level0, texture->GetLevelCount());
    Console::Print("Texture::Texture(\"%s\",\"%s\")", name.c_str(), filename.c_str());
}

CubeTexture::CubeTexture(const std::string& name, const TextureDesc& description)
    : BaseTexture(name, "", TextureTypeCube) {
    desc = description;
    IDirect3DDevice9* device = TheEngine().GetDevice();
    IDirect3DCubeTexture9* created = nullptr;
    // Level count 0 asks for the full chain down to 1 x 1: a width of 64 gives 7 levels. The
    // caller's own level count is not used, and the real one is read back below.
    if (device == nullptr || FAILED(device->CreateCubeTexture(static_cast<UINT>(desc.width), 0, 0, D3DFMT_A8R8G8B8,
                                                              D3DPOOL_MANAGED, &created, nullptr))) {
        Console::Print("$3Failed to create cube texture (%d): ID3DDevice9::CreateTexture failed!", desc.width);
        throw std::runtime_error("Texture create failed!");
    }
    texture = SharedComPtr<IDirect3DCubeTexture9>(created);
    // Cube faces are square, so only the width of the description counts.
    desc.height = desc.width;
    desc.depth = 0;
    desc.pixelFormat = ARGB8888;
    desc.reserved = 0;
    desc.paletteCount = 0;
    desc.mipLevels = static_cast<std::int32_t>(texture->GetLevelCount());
    Console::Print("Texture::Texture(\"%s\",%d,%d)", name.c_str(), desc.width, desc.height);
}

CubeTexture::~CubeTexture() {
    Console::Print("Texture::~Texture(\"%s\",%d,%d)", GetName().c_str(), desc.width, desc.height);
}

std::uint32_t TextureLock::GetPixel(std::int32_t x, std::int32_t y) const {
    // Outside the image the result is 0, which is also a valid transparent black pixel, so callers
    // cannot tell the two apart.
    if (pixels == nullptr || x < 0 || y < 0 || x >= width || y >= height) return 0;
    std::uint32_t value = 0;
    // With a pitch of 256, pixel (3, 2) lies at byte 2 * 256 + 3 * 4 = 524.
    std::memcpy(&value, pixels + static_cast<std::ptrdiff_t>(y) * pitch + x * bytesPerPixel, sizeof value);
    return value;
}

void TextureLock::SetPixel(std::int32_t x, std::int32_t y, std::uint32_t value) {
    // Writes outside the image are ignored, so shapes may run over its edges.
    if (pixels == nullptr || x < 0 || y < 0 || x >= width || y >= height) return;
    std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * pitch + x * bytesPerPixel, &value, sizeof value);
}

void TextureLock::Clear() {
    // Rows are cleared as 4 bytes a pixel, so a view of another pixel size is left untouched.
    if (pixels == nullptr || bytesPerPixel != 4) return;
    for (std::int32_t y = 0; y < height; ++y) {
        // Clears row by row and leaves any padding between the end of a row and the next one
        // alone.
        std::memset(pixels + static_cast<std::ptrdiff_t>(y) * pitch, 0, static_cast<std::size_t>(width) * 4);
    }
}

}  // namespace kez
