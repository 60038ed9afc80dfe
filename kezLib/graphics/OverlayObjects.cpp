// The overlay's per-device objects: created with the device and after every reset, released
// before a reset.
#include "graphics/KEZD3DEngine.h"

using namespace d3d9;
using win32::FAILED;

namespace {

// Must equal the size of OverlayVertex in OverlayDrawing.cpp: the last element below starts at 20
// and takes 8 bytes, which makes 28.
constexpr UINT kVertexSize = 28;
constexpr UINT kQuadBufferSize = 4 * kVertexSize;
// Room for 1,000,010 vertices, or 28,000,280 bytes.
constexpr UINT kBatchBufferSize = 1000010 * kVertexSize;

// The overlay vertex: pre-transformed position, diffuse colour, texture coordinates.
const D3DVERTEXELEMENT9 kOverlayVertex[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END,
};

// Runs one creation call; takes over the object it made, or reports and throws `failure`.
template <class Interface, class Creation>
kez::SharedComPtr<Interface> CreateOrThrow(Creation create, const char* failure) {
    Interface* object = nullptr;
    // ReportAndThrow does not return, so the wrapper below is reached only with a successful
    // call's object.
    if (FAILED(create(&object))) ReportAndThrow(failure);
    return kez::SharedComPtr<Interface>(object);
}

}  // namespace

// Needs a live device. Each member is assigned as soon as its object exists, so when a later
// creation throws, the earlier ones stay held until ReleaseOverlayObjects.
void KEZD3DEngine::CreateOverlayObjects() {
    quadBuffer = CreateOrThrow<IDirect3DVertexBuffer9>(
        [&](IDirect3DVertexBuffer9** out) {
            // Default-pool buffers do not survive a device reset, which is why they are made again
            // after each one.
            return device->CreateVertexBuffer(kQuadBufferSize, 0, 0, D3DPOOL_DEFAULT, out, nullptr);
        },
        "Failed to create 2D overlay quad!");
    vertexDeclaration = CreateOrThrow<IDirect3DVertexDeclaration9>(
        [&](IDirect3DVertexDeclaration9** out) { return device->CreateVertexDeclaration(kOverlayVertex, out); },
        "Failed to create 2D overlay vertex declaration!");
    batchBuffer = CreateOrThrow<IDirect3DVertexBuffer9>(
        [&](IDirect3DVertexBuffer9** out) {
            // Dynamic and write-only suits vertices that are rewritten often; the program must not
            // read them back.
            return device->CreateVertexBuffer(kBatchBufferSize, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                              D3DPOOL_DEFAULT, out, nullptr);
        },
        "Failed to create 2D batch overlay quad!");
    font = CreateOrThrow<ID3DXFont>(
        [&](ID3DXFont** out) {
            return D3DXCreateFontA(device.get(), 20, 10, 0, 1, win32::FALSE, DEFAULT_CHARSET, 0, 0, 0, "arial", out);
        },
        "Failed to create ID3DXFont interface!");
    sprite = CreateOrThrow<ID3DXSprite>([&](ID3DXSprite** out) { return D3DXCreateSprite(device.get(), out); },
                                        "Failed to create ID3DXSprite interface!");
    // The effect pool is created without the device, unlike everything above, yet it is released
    // and remade along with the rest.
    effectPool = CreateOrThrow<ID3DXEffectPool>([](ID3DXEffectPool** out) { return D3DXCreateEffectPool(out); },
                                                "Failed to create shared ID3DXEffectPool!");
}

// Direct3D refuses to reset a device while default-pool resources exist, so this has to run before
// the reset, and CreateOverlayObjects after it before any overlay drawing.
void KEZD3DEngine::ReleaseOverlayObjects() {
    quadBuffer.reset();
    vertexDeclaration.reset();
    batchBuffer.reset();
    font.reset();
    sprite.reset();
    effectPool.reset();
}
