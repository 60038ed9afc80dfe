// Palette gradients for the data generators: colour stops along [0, 1] blended smoothly, and
// the 1024 x 4 palette image (the top row is what the explorer samples) written as PNG.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace gradient {

struct Stop {
    double at;
    double r, g, b;
};

// The colour at t between the stops around it (smoothstep between them); past the last stop,
// the last stop's colour.
inline Uint32 ColourAt(const std::vector<Stop>& stops, double t) {
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        const Stop &a = stops[i], &b = stops[i + 1];
        if (t > b.at) continue;
        double u = (t - a.at) / (b.at - a.at);
        u = u * u * (3 - 2 * u);  // smoothstep
        auto mix = [u](double x, double y) { return static_cast<Uint32>(std::lround(x + (y - x) * u)); };
        return 0xFF000000u | mix(a.r, b.r) << 16 | mix(a.g, b.g) << 8 | mix(a.b, b.b);
    }
    const Stop& last = stops.back();
    return 0xFF000000u | static_cast<Uint32>(last.r) << 16 | static_cast<Uint32>(last.g) << 8 | static_cast<Uint32>(last.b);
}

// Writes the palette image: pixel x of every row is colourAt(x); false (said on stderr) when the
// file cannot be written.
template <class ColourAtPixel>
bool WritePalette(const char* path, ColourAtPixel colourAt) {
    constexpr int kWidth = 1024, kHeight = 4;
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(image->pixels) + y * image->pitch);
        for (int x = 0; x < kWidth; ++x) row[x] = colourAt(x, kWidth);
    }
    const bool written = IMG_SavePNG(image, path) == 0;
    if (!written) std::fprintf(stderr, "cannot write %s: %s\n", path, SDL_GetError());
    SDL_FreeSurface(image);
    return written;
}

}  // namespace gradient
