// Textures: system-memory levels handed out by LockRect, level 0 uploaded into an SDL texture
// of the device's renderer for drawing.
#include "d3d9/device.h"
#include "win32/platform_state.h"

#include <cstring>

namespace d3d9 {

// Counts halvings of the longer side down to 1: 8x2 has 4 levels (8, 4, 2, 1) and 640x480 has 10.
UINT FullChainLevels(UINT width, UINT height) {
    UINT levels = 1;
    for (UINT size = width > height ? width : height; size > 1; size /= 2) ++levels;
    return levels;
}

TextureImpl::TextureImpl(std::shared_ptr<RenderContext> owner, UINT w, UINT h, UINT count,
                         D3DFORMAT pixelFormat, D3DPOOL memoryPool, DWORD textureUsage)
    : context(std::move(owner)), width(w), height(h), format(pixelFormat), pool(memoryPool),
      usage(textureUsage), levelCount(count) {
    levels.reset(new Level[levelCount]);
    for (UINT i = 0; i < levelCount; ++i) {
        Level& level = levels[i];
        // The shorter side reaches 0 first when shifted, so it is held at 1.
        level.width = (w >> i) > 0 ? (w >> i) : 1;
        level.height = (h >> i) > 0 ? (h >> i) : 1;
        // The trailing parentheses zero the array: a new texture is transparent black until it is
        // locked and written.
        level.pixels.reset(new std::uint32_t[static_cast<std::size_t>(level.width) * level.height]());
    }
    // owner was moved from in the initializer list, so the set is reached through the member. The
    // set holds plain pointers, which is why the destructor must take this one out.
    context->textures.insert(this);
}

TextureImpl::~TextureImpl() {
    // After Detach the pointer is null and nothing is destroyed twice. The shared context is kept
    // alive by this object, so the erase below works even when the device has gone.
    if (uploaded != nullptr) SDL_DestroyTexture(uploaded);
    context->textures.erase(this);
}

DWORD TextureImpl::GetLevelCount() { return levelCount; }

HRESULT TextureImpl::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    // A test can switch this failure on to exercise the caller's error path.
    if (platform::FaultActive(platform::testing::Fault::GetLevelDesc)) return D3DERR_INVALIDCALL;
    if (level >= levelCount || desc == nullptr) return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, usage, pool, D3DMULTISAMPLE_NONE, 0,
                            levels[level].width, levels[level].height};
    return D3D_OK;
}

// Hands out a pointer straight into the level's own memory; nothing is copied and no lock is
// recorded. A rectangle must be non-empty and lie inside the level.
HRESULT TextureImpl::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
    if (platform::FaultActive(platform::testing::Fault::LockTexture)) return D3DERR_INVALIDCALL;
    if (level >= levelCount || locked == nullptr) return D3DERR_INVALIDCALL;
    Level& chosen = levels[level];
    LONG left = 0, top = 0;
    if (rect != nullptr) {
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(chosen.width) ||
            rect->bottom > static_cast<LONG>(chosen.height) || rect->left >= rect->right ||
            rect->top >= rect->bottom) {
            return D3DERR_INVALIDCALL;
        }
        left = rect->left;
        top = rect->top;
    }
    // The pitch is that of the whole level even for a rectangle. With a level 64 wide, left 8 and
    // top 2, the pointer starts 2 * 64 + 8 = 136 texels in and the pitch is 256 bytes.
    locked->Pitch = static_cast<int>(chosen.width * 4);
    locked->pBits = chosen.pixels.get() + static_cast<std::size_t>(top) * chosen.width + left;
    return D3D_OK;
}

HRESULT TextureImpl::UnlockRect(UINT level) {
    if (level >= levelCount) return D3DERR_INVALIDCALL;
    // Only level 0 is ever drawn, so the others need no upload. If Prepared cannot upload now,
    // dirty stays set and the next call tries again.
    if (level == 0) {
        dirty = true;
        Prepared();
    }
    return D3D_OK;
}

SDL_Texture* TextureImpl::Prepared() {
    if (context->renderer == nullptr) return nullptr;
    if (!dirty && uploaded != nullptr) return uploaded;
    const std::uint32_t* texels = levels[0].pixels.get();
    std::uint32_t alpha = 0xFF000000u;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    // ANDing the texels keeps the top byte at FF only if each alpha is FF; a single 0x80 among
    // them leaves 0x80.
    for (std::size_t i = 0; i < count; ++i) alpha &= texels[i];
    const bool nowOpaque = format == D3DFMT_X8R8G8B8 || alpha == 0xFF000000u;
    // Opaque texels are kept without alpha, in the back buffer's format, so that drawing them
    // is a plain copy; the texture changes format when its texels' opacity does.
    if (uploaded != nullptr && nowOpaque != opaque) {
        SDL_DestroyTexture(uploaded);
        uploaded = nullptr;
    }
    if (uploaded == nullptr) {
        // Both SDL formats use 32 bits per texel with the colours in the same places, so the same
        // memory and pitch serve for either.
        const Uint32 sdlFormat = nowOpaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
        uploaded = SDL_CreateTexture(context->renderer, sdlFormat, SDL_TEXTUREACCESS_STATIC,
                                     static_cast<int>(width), static_cast<int>(height));
        if (uploaded == nullptr) return nullptr;
    }
    SDL_UpdateTexture(uploaded, nullptr, texels, static_cast<int>(width * 4));
    // Set only after the upload, so that Opaque describes the texture SDL holds and the comparison
    // above sees its format.
    opaque = nowOpaque;
    dirty = false;
    return uploaded;
}

// Only forgets the pointer. With it null, Prepared makes a new texture if the context has a
// renderer, even when the texels have not changed.
void TextureImpl::Detach() { uploaded = nullptr; }

}  // namespace d3d9

namespace d3d9 {

// The levels of all faces share one flat vector, indexed face * levelCount + level: with 3 levels,
// face 2 at level 1 is entry 7. Each entry starts zeroed.
CubeTexture::CubeTexture(std::shared_ptr<RenderContext> owner, UINT size, UINT levels,
                         D3DFORMAT pixelFormat, D3DPOOL memoryPool, DWORD textureUsage)
    : context(std::move(owner)), edge(size), levelCount(levels), format(pixelFormat), pool(memoryPool),
      usage(textureUsage), faces(6 * levels) {
    for (UINT face = 0; face < 6; ++face) {
        for (UINT level = 0; level < levelCount; ++level) {
            faces[face * levelCount + level].assign(static_cast<std::size_t>(Edge(level)) * Edge(level), 0u);
        }
    }
}

HRESULT CubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (level >= levelCount || desc == nullptr) return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, usage, pool, D3DMULTISAMPLE_NONE, 0, Edge(level), Edge(level)};
    return D3D_OK;
}

// Only whole levels can be locked, so a rectangle is refused. The pointer leads directly into the
// stored texels.
HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
    if (face > D3DCUBEMAP_FACE_NEGATIVE_Z || level >= levelCount || locked == nullptr || rect != nullptr) {
        return D3DERR_INVALIDCALL;
    }
    locked->Pitch = static_cast<int>(Edge(level) * 4);
    locked->pBits = faces[face * levelCount + level].data();
    return D3D_OK;
}

// Writes through the lock are already in place, so only the arguments are checked.
HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level) {
    return face > D3DCUBEMAP_FACE_NEGATIVE_Z || level >= levelCount ? D3DERR_INVALIDCALL : D3D_OK;
}

}  // namespace d3d9
