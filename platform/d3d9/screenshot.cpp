// KEZ_SCREENSHOT: the back buffer, as it is when the device goes away, written as a PNG.
#include "d3d9/render_context.h"

#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstdlib>

namespace d3d9 {

void WriteScreenshotIfAsked(RenderContext& context) {
    const char* path = std::getenv("KEZ_SCREENSHOT");
    if (path == nullptr || *path == '\0' || context.backBuffer == nullptr) return;
    int width = 0, height = 0;
    SDL_QueryTexture(context.backBuffer, nullptr, nullptr, &width, &height);
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (image == nullptr) return;
    SDL_SetRenderTarget(context.renderer, context.backBuffer);
    bool read = SDL_RenderReadPixels(context.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, image->pixels,
                                     image->pitch) == 0;
    if (read) {
        // The back buffer's format has no alpha: the picture is opaque.
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(image->pixels) + y * image->pitch);
            for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
        }
    }
    if (!read || IMG_SavePNG(image, path) != 0) {
        std::fprintf(stderr, "KEZ_SCREENSHOT: could not write '%s': %s\n", path, SDL_GetError());
    }
    SDL_FreeSurface(image);
}

}  // namespace d3d9
