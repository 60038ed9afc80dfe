// The device of the Direct3D stand-in and the cube texture. Internal to platform/.
#pragma once

#include "d3d9/render_context.h"
#include "win32/platform_state.h"

#include <vector>

namespace d3d9 {

// Keeps the state that Direct3D calls set one at a time, such as blending, stage operations,
// filters, texture and vertex stream, in plain members until later calls need it. Construction
// takes two steps: the constructor receives the window and its renderer, then ApplyPresentation
// must succeed before the device is handed to a caller. The render context is held through a
// shared_ptr, and the cube texture class takes one as well. Cube textures keep their levels as
// vectors of 32-bit texels in system memory.
class Device final : public win32::RefCounted<IDirect3DDevice9> {
public:
    // CreateDevice passes the renderer in here and does not destroy it itself, not even when
    // ApplyPresentation fails; it then just releases the device.
    Device(win32::HWND window, SDL_Renderer* renderer);
    ~Device() override;

    // Applies windowed or fullscreen mode and (re)creates the back buffer; fills in a size of 0.
    HRESULT ApplyPresentation(D3DPRESENT_PARAMETERS* parameters);
    // Dereferences without a test, so the context must be set. The reference does not keep the
    // context alive.
    RenderContext& Context() { return *context; }

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirty) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const void* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, void* shared) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void* shared) override;
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, void* shared) override;

private:
    win32::HWND window;
    // Whoever holds a copy of this pointer keeps the context alive after the device is gone.
    std::shared_ptr<RenderContext> context;
    D3DPRESENT_PARAMETERS presentation{};
    D3DMATRIX projection{};
    bool inScene = false;
    // The window shows the back buffer as it is: nothing was drawn into it since its present.
    bool backBufferShown = false;
    bool alphaBlend = false;
    // One and zero give source * 1 + destination * 0, so blending switched on before factors are
    // set still just replaces the pixel.
    DWORD sourceBlend = D3DBLEND_ONE, destBlend = D3DBLEND_ZERO;
    // Modulate multiplies the two arguments: texture 0.5 with diffuse 0.5 gives 0.25.
    DWORD colourOp = D3DTOP_MODULATE, colourArg1 = D3DTA_TEXTURE, colourArg2 = D3DTA_DIFFUSE;
    // The default operation takes the first argument alone, so alphaArg2 has no effect until
    // alphaOp changes.
    DWORD alphaOp = D3DTOP_SELECTARG1, alphaArg1 = D3DTA_TEXTURE, alphaArg2 = D3DTA_DIFFUSE;
    DWORD magFilter = D3DTEXF_POINT, minFilter = D3DTEXF_POINT;
    // Plain pointers count no references by themselves; whatever is held must be balanced by hand.
    IDirect3DBaseTexture9* texture = nullptr;
    IDirect3DVertexBuffer9* stream = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    UINT streamOffset = 0, streamStride = 0;
};

// Six faces of 32-bit levels in system memory; cube textures are loaded, never drawn here.
class CubeTexture final : public win32::RefCounted<IDirect3DCubeTexture9> {
public:
    CubeTexture(std::shared_ptr<RenderContext> context, UINT edge, UINT levels, D3DFORMAT format,
                D3DPOOL pool, DWORD usage);
    DWORD GetLevelCount() override { return levelCount; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                     DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;

private:
    // Each level halves the edge, but never below 1: an edge of 4 gives 4, 2, 1, and then 1 again
    // where the shift reaches 0.
    UINT Edge(UINT level) const { return (edge >> level) > 0 ? (edge >> level) : 1; }
    std::shared_ptr<RenderContext> context;
    UINT edge, levelCount;
    D3DFORMAT format;
    D3DPOOL pool;
    DWORD usage;
    // With 3 levels, level 1 of face 2 is entry 2 * 3 + 1 = 7.
    std::vector<std::vector<std::uint32_t>> faces;  // face * levelCount + level
};

}  // namespace d3d9
