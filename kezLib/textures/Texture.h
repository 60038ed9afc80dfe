// Texture resources: kez::Texture (two-dimensional, drawn into by the CPU between BeginDraw and
// EndDraw) and kez::CubeTexture, both owning one managed-pool Direct3D texture.
#pragma once

#include "app/SharedComPtr.h"
#include "d3d9/d3d9.h"
#include "resources/Resource.h"
#include "textures/TextureTypes.h"

#include <string>
#include <vector>

namespace kez {

class BaseTexture : public Resource {
public:
    ~BaseTexture() override = 0;

    std::int32_t textureKind;  // TextureType2D or TextureTypeCube
    TextureDesc desc{};        // the description of the device texture

protected:
    BaseTexture(const std::string& name, const std::string& filename, std::int32_t kind);
};

class Texture : public BaseTexture {
public:
    // Loads an image file: the framework's own format when the path contains ".kezimg" or ".ki",
    // every other file through D3DX. Throws "Texture load failed!".
    Texture(const std::string& name, const std::string& filename);
    // An empty 32-bit ARGB texture of the description's size and mip levels (1 to 16).
    Texture(const std::string& name, const TextureDesc& description);
    ~Texture() override;

    // Locks level 0 for the CPU; throws "Texture lock failed!".
    TextureLock BeginDraw();
    // Unlocks level 0; throws "Texture unlock failed!".
    void EndDraw();

    d3d9::IDirect3DTexture9* GetD3DTexture() const { return texture.get(); }
    // Gives the texture its device texture (used by the image-file reader).
    void SetD3DTexture(SharedComPtr<d3d9::IDirect3DTexture9> deviceTexture) { texture = std::move(deviceTexture); }

    std::vector<std::uint8_t> palette;  // from a file of the framework's own format
    std::string sourcePath;             // the file it was loaded from; "" for an empty texture

private:
    SharedComPtr<d3d9::IDirect3DTexture9> texture;
};

class CubeTexture : public BaseTexture {
public:
    // Loads a cube-map file through D3DX; throws "Texture load failed!".
    CubeTexture(const std::string& name, const std::string& filename);
    // An empty cube of edge desc.width with a full mip chain; throws "Texture create failed!".
    CubeTexture(const std::string& name, const TextureDesc& description);
    ~CubeTexture() override;

    d3d9::IDirect3DCubeTexture9* GetD3DTexture() const { return texture.get(); }

    std::string sourcePath;

private:
    SharedComPtr<d3d9::IDirect3DCubeTexture9> texture;
};

}  // namespace kez
