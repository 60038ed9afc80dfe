// Draws the texture "rainbow", the explorer's palette source: a smooth gradient from deep blue
// through cyan, white-yellow and orange to dark red and back, 1024 x 4 pixels (the top row is
// sampled). The explorer maps escape counts linearly onto the palette, and most points escape
// within the first few per cent of the largest count, so the gradient runs on a logarithmic
// scale: its first pixels change quickly, its last ones slowly.
//   make_rainbow <output.png>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdio>

namespace {

struct Stop {
    double at;
    double r, g, b;
};

// Colour stops along the palette; between them the colour is interpolated smoothly.
constexpr Stop kStops[] = {
    {0.00, 0, 7, 100}, {0.16, 32, 107, 203}, {0.42, 237, 255, 255}, {0.64, 255, 170, 0}, {0.86, 120, 2, 0},
    {1.00, 0, 7, 100},
};

Uint32 ColourAt(double t) {
    for (unsigned i = 0; i + 1 < sizeof kStops / sizeof kStops[0]; ++i) {
        const Stop &a = kStops[i], &b = kStops[i + 1];
        if (t > b.at) continue;
        double u = (t - a.at) / (b.at - a.at);
        u = u * u * (3 - 2 * u);  // smoothstep
        auto mix = [u](double x, double y) { return static_cast<Uint32>(std::lround(x + (y - x) * u)); };
        return 0xFF000000u | mix(a.r, b.r) << 16 | mix(a.g, b.g) << 8 | mix(a.b, b.b);
    }
    return 0xFF000000u;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    constexpr int kWidth = 1024, kHeight = 4;
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(image->pixels) + y * image->pitch);
        for (int x = 0; x < kWidth; ++x) row[x] = ColourAt(std::log2(1.0 + x) / std::log2(static_cast<double>(kWidth)));
    }
    if (IMG_SavePNG(image, argv[1]) != 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    SDL_FreeSurface(image);
    return 0;
}
