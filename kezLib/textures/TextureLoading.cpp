// The manager's texture operations: CreateTexture, LoadTexture and GetTexture.
#include "diagnostics/Console.h"
#include "graphics/KEZD3DEngine.h"
#include "resources/ResourceManager.h"
#include "resources/TextHelpers.h"
#include "textures/PixelFormat.h"
#include "textures/Texture.h"

namespace kez {
namespace {

// The kind and description of an image file, from its information; false when it cannot be read.
bool IdentifyImage(const std::string& filename, TextureDesc& desc) {
    d3d9::D3DXIMAGE_INFO info{};
    const win32::HRESULT result = d3d9::D3DXGetImageInfoFromFileA(filename.c_str(), &info);
    // A failed read logs the reason and leaves desc as the caller passed it.
    if (win32::FAILED(result)) {
        Console::Print("$2Warning$0: D3DXGetImageInfoFromFile('%s', &info) failed, return: %s", filename.c_str(),
                       d3d9::DXGetErrorStringA(result));
        return false;
    }
    // The initialiser is positional, so its values must stay in the order of TextureDesc's fields.
    // The pixel format is ARGB8888 whatever info.Format says.
    desc = TextureDesc{static_cast<std::int32_t>(info.MipLevels), static_cast<std::int32_t>(info.Width),
                       static_cast<std::int32_t>(info.Height), static_cast<std::int32_t>(info.Depth), ARGB8888, 0, 0,
                       TextureTypeNone};
    // An unlisted resource type keeps TextureTypeNone and still counts as success, which leaves
    // the choice of what to do with it to LoadTexture.
    switch (info.ResourceType) {
        case d3d9::D3DRTYPE_TEXTURE: desc.textureType = TextureType2D; break;
        case d3d9::D3DRTYPE_VOLUMETEXTURE: desc.textureType = TextureTypeVolume; break;
        case d3d9::D3DRTYPE_CUBETEXTURE: desc.textureType = TextureTypeCube; break;
        default: break;
    }
    return true;
}

}  // namespace

// Builds an empty texture of the kind in desc.textureType without looking for an existing one of
// that name. Volume and None give null. Track comes after construction, so a constructor that
// throws leaves nothing tracked.
RefPtr<BaseTexture> ResourceManager::CreateTexture(const std::string& name, const TextureDesc& desc) {
    RefPtr<BaseTexture> texture;
    if (desc.textureType == TextureType2D) {
        texture = new Texture(name, desc);
    } else if (desc.textureType == TextureTypeCube) {
        texture = new CubeTexture(name, desc);
    } else {
        Console::Print("Invalid TextureType passed to CreateTexture: %d", desc.textureType);
        return nullptr;
    }
    Track(texture);
    return texture;
}

RefPtr<BaseTexture> ResourceManager::LoadTexture(const std::string& filename, const std::string& name) {
    // The lookup goes by name alone: on a hit the filename is neither compared nor opened.
    if (RefPtr<Resource> cached = FindCached(ResourceTypeTexture, name)) return cached.As<BaseTexture>();
    TextureDesc desc{};
    // The framework's own image files are read by their own reader, which knows their kind.
    const bool ownFormat = filename.find(".kezimg") != std::string::npos || filename.find(".ki") != std::string::npos;
    // The match is on text anywhere in the path, so "logo.ki.png" also skips the D3DX header read.
    if (ownFormat) {
        desc.textureType = TextureType2D;
    } else if (!IdentifyImage(filename, desc)) {
        Console::Print("Failed to identify texture type of file '%s'", filename.c_str());
        return nullptr;
    }
    RefPtr<BaseTexture> texture;
    if (desc.textureType == TextureType2D) {
        texture = new Texture(name, filename);
    } else if (desc.textureType == TextureTypeCube) {
        texture = new CubeTexture(name, filename);
    } else {
        // A volume or unrecognised image does not fail here: it is logged, then becomes an empty
        // 2D texture built from the header's description.
        Console::Print("Invalid TextureType passed to CreateTexture: %d, name: %s, filename: %s", desc.textureType,
                       name.c_str(), filename.c_str());
        texture = new Texture(name, desc);
    }
    Track(texture);
    return texture;
}

// Tries the name as given, then once more as StripExtension returns it.
RefPtr<BaseTexture> ResourceManager::GetTexture(const std::string& name) {
    const ResourceEntry* entry = FindEntry(ResourceTypeTexture, name);
    if (entry == nullptr) entry = FindEntry(ResourceTypeTexture, StripExtension(name));
    if (entry == nullptr) {
        Console::Print("Couldn't locate texture by name '%s'", name.c_str());
        return nullptr;
    }
    // Passes on the name as asked for, not the stripped one, so the cache lookup in LoadTexture
    // uses the caller's spelling.
    return LoadTexture(std::string(entry->filename), name);
}

}  // namespace kez
