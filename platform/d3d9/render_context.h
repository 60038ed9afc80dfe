// What the Direct3D stand-in's objects share internally: the SDL renderer of a device, the
// textures that hold SDL textures of it, the count of default-pool objects that must be gone
// before a reset, and the quad drawing that DrawPrimitive and the sprite both use.
// Internal to platform/.
#pragma once

#include "d3d9/d3d9.h"

#include <SDL2/SDL.h>

#include <memory>
#include <set>

namespace d3d9 {

class TextureImpl;

struct RenderContext {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* backBuffer = nullptr;  // the render target every draw goes to
    std::set<TextureImpl*> textures;    // textures with SDL textures of this renderer
    int defaultPoolObjects = 0;         // live vertex buffers in D3DPOOL_DEFAULT
};

// A 32-bit texture: its mip levels in system memory and, once drawn, an SDL texture of level 0.
class TextureImpl final : public win32::RefCounted<IDirect3DTexture9> {
public:
    TextureImpl(std::shared_ptr<RenderContext> context, UINT width, UINT height, UINT levels,
                D3DFORMAT format, D3DPOOL pool, DWORD usage);
    ~TextureImpl() override;

    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    // The SDL texture of level 0, uploaded and ready to draw; null when it cannot be made.
    SDL_Texture* Prepared();
    // The device went away: its renderer destroyed the SDL texture already.
    void Detach();
    UINT Width() const { return width; }
    UINT Height() const { return height; }
    // Whether every texel of level 0 as last uploaded is opaque (always so without alpha): a
    // blended draw of it in full colour is then a plain copy.
    bool Opaque() const { return opaque; }

private:
    struct Level {
        UINT width, height;
        std::unique_ptr<std::uint32_t[]> pixels;
    };
    std::shared_ptr<RenderContext> context;
    UINT width, height;
    D3DFORMAT format;
    D3DPOOL pool;
    DWORD usage;
    std::unique_ptr<Level[]> levels;
    UINT levelCount;
    SDL_Texture* uploaded = nullptr;
    bool dirty = true;
    bool opaque = false;
};

// The number of levels of a full mip chain for the size.
UINT FullChainLevels(UINT width, UINT height);

// How a quad is drawn: blending on or off, nearest or linear sampling.
struct QuadStyle {
    bool blend = false;
    bool linear = false;
};

// Draws triangles (three indices each) into the back buffer with SDL's geometry renderer.
void DrawTriangles(RenderContext& context, TextureImpl* texture, const SDL_Vertex* vertices,
                   int vertexCount, const int* indices, int indexCount, QuadStyle style);

// Writes the back buffer as a PNG when KEZ_SCREENSHOT names a file.
void WriteScreenshotIfAsked(RenderContext& context);
// Whether a screenshot asked for could not be written.
bool ScreenshotFailed();

}  // namespace d3d9
