// Draws the explorer's further palettes, each a texture "palette-<name>" of 1024 x 4 pixels
// (the top row is sampled) into a folder: smooth gradients through a few colour stops, none of
// them black, so that an escaped point is never drawn like a point of the set.
//   make_palettes <folder>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Stop {
    double at;
    double r, g, b;
};

struct Palette {
    const char* name;
    std::vector<Stop> stops;
};

const Palette kPalettes[] = {
    {"fire", {{0.00, 48, 4, 8}, {0.30, 170, 20, 10}, {0.55, 240, 110, 10}, {0.80, 255, 220, 60}, {1.00, 255, 255, 230}}},
    {"ocean", {{0.00, 4, 20, 60}, {0.35, 10, 90, 140}, {0.65, 40, 180, 190}, {0.85, 170, 235, 230}, {1.00, 245, 255, 250}}},
    {"grey", {{0.00, 24, 24, 24}, {1.00, 250, 250, 250}}},
    {"twilight", {{0.00, 30, 10, 60}, {0.30, 110, 30, 130}, {0.55, 220, 80, 120}, {0.80, 250, 170, 120}, {1.00, 255, 240, 200}}},
    {"forest", {{0.00, 10, 40, 20}, {0.35, 40, 110, 40}, {0.65, 150, 190, 60}, {0.85, 230, 230, 150}, {1.00, 250, 250, 225}}},
};

Uint32 ColourAt(const std::vector<Stop>& stops, double t) {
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    constexpr int kWidth = 1024, kHeight = 4;
    for (const Palette& palette : kPalettes) {
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(image->pixels) + y * image->pitch);
            for (int x = 0; x < kWidth; ++x) row[x] = ColourAt(palette.stops, x / (kWidth - 1.0));
        }
        const std::string path = std::string(argv[1]) + "/palette-" + palette.name + ".png";
        if (IMG_SavePNG(image, path.c_str()) != 0) {
            std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), SDL_GetError());
            return 1;
        }
        SDL_FreeSurface(image);
    }
    return 0;
}
