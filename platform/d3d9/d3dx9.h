// The D3DX operations the framework calls: the sprite, the font object, the effect pool and the
// perspective matrix. Built on the Direct3D stand-in of d3d9.h.
#pragma once

#include <cstdint>
#include <vector>

#include "d3d9/d3d9.h"

namespace d3d9 {

using D3DXMATRIX = D3DMATRIX;

struct D3DXVECTOR3 {
    float x, y, z;
};

constexpr DWORD D3DXSPRITE_ALPHABLEND = 0x00000010;
constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;

enum D3DXIMAGE_FILEFORMAT : std::uint32_t {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_GIF = 0x7FFF0000,  // read through SDL2_image; no number of its own in D3DX
};

// What an image file holds.
struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;  // D3DRTYPE_TEXTURE, D3DRTYPE_CUBETEXTURE or D3DRTYPE_VOLUMETEXTURE
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};
constexpr DWORD DEFAULT_CHARSET = 1;

class ID3DXSprite : public win32::IUnknown {
public:
    // Starts a batch of sprites; D3DXSPRITE_ALPHABLEND blends them by their alpha.
    virtual HRESULT Begin(DWORD flags) = 0;
    // The transform applied to the sprites that follow (translation and scale are honoured).
    virtual HRESULT SetTransform(const D3DXMATRIX* transform) = 0;
    // Draws the source rectangle of the texture (null = all of it) with its centre at `centre`
    // (null = the top-left corner) placed at `position`, modulated by `colour`.
    virtual HRESULT Draw(IDirect3DTexture9* texture, const RECT* source, const D3DXVECTOR3* centre,
                         const D3DXVECTOR3* position, D3DCOLOR colour) = 0;
    // Ends the batch.
    virtual HRESULT End() = 0;
};

// A font object; the framework creates it with the device but draws with its own bitmap fonts.
class ID3DXFont : public win32::IUnknown {};

// The pool whose shared parameters the effects created with it have in common.
class ID3DXEffectPool : public win32::IUnknown {};

// A parameter, technique or pass of an effect; null names none.
using D3DXHANDLE = const void*;

// A block of bytes handed back by D3DX, such as the text of compile errors.
class ID3DXBuffer : public win32::IUnknown {
public:
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

// A compiled effect: its parameters (shared ones common to every effect of the pool) and its
// techniques, each valid when every shader profile it compiles for is one the device runs.
class ID3DXEffect : public win32::IUnknown {
public:
    // The first valid technique after `after` (null: from the start); *next is null when none.
    virtual HRESULT FindNextValidTechnique(D3DXHANDLE after, D3DXHANDLE* next) = 0;
    virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
    // The top-level parameter of that name (`parent` null); null when there is none.
    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) = 0;
};

struct D3DXMACRO {
    const char* Name;
    const char* Definition;
};
class ID3DXInclude;

// Reads the size, levels and kind of an image file (png, jpg, bmp, gif, tga, dds) from its header.
HRESULT D3DXGetImageInfoFromFileA(const char* path, D3DXIMAGE_INFO* info);
// Not in D3DX: the pixels of level 0 of a 2D image file (png, jpg, bmp, gif, tga, dds) as
// 0xAARRGGBB, row by row, decoded and bounded exactly as D3DXCreateTextureFromFileExA decodes
// them, but without a device: for a program that reads images without a window (an export).
HRESULT D3DXLoadImagePixelsFromFileA(const char* path, D3DXIMAGE_INFO* info, std::vector<std::uint32_t>* pixels);
// A texture from an image file: width, height and levels D3DX_DEFAULT take the file's size and a
// full mip chain; the pixels are converted to the requested 32-bit format.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* path, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* sourceInfo,
                                     void* palette, IDirect3DTexture9** texture);
// A cube texture from a cube-map DDS file.
HRESULT D3DXCreateCubeTextureFromFileExA(IDirect3DDevice9* device, const char* path, UINT size, UINT mipLevels,
                                         DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                         DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* sourceInfo,
                                         void* palette, IDirect3DCubeTexture9** texture);
// The symbolic name of a result code ("D3DERR_DEVICELOST"), or "Unknown".
const char* DXGetErrorStringA(HRESULT result);

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);
HRESULT D3DXCreateFontA(IDirect3DDevice9* device, int height, UINT width, UINT weight, UINT mipLevels,
                        BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality,
                        DWORD pitchAndFamily, const char* faceName, ID3DXFont** font);
HRESULT D3DXCreateEffectPool(ID3DXEffectPool** pool);
// Compiles an effect file into an effect of the pool. Syntax errors come back in *errors as
// "path(line,col): error: what"; a file that cannot be read fails without an error buffer.
HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, const char* path, const D3DXMACRO* defines,
                                  ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                                  ID3DXBuffer** errors);
// A left-handed perspective projection; returns `out`.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar);

}  // namespace d3d9
