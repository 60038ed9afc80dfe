// Draws the texture "cursor": a 32 x 32 arrow, white with a black outline and transparent
// around it, whose tip is at the centre (16, 16): the frame draws the cursor centred on the
// mouse position.
//   make_cursor <output.png>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdio>

namespace {

// Whether (x, y), relative to the tip, lies inside the arrow: a wedge pointing up-left with a
// short tail.
bool InsideArrow(double x, double y) {
    if (x < 0 || y < 0) return false;
    const bool head = y <= 10 && x <= y * 0.62;  // the wedge
    const double along = x - (y - 7) * 0.45;     // across the slanted tail
    const bool tail = y > 7 && y < 13.5 && along >= 1.2 && along <= 3.6;
    return head || tail;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    constexpr int kSize = 32, kTip = 16, kSamples = 4;
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* pixels = static_cast<Uint32*>(image->pixels);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Supersampled coverage of the arrow, and of the arrow grown by one pixel (the outline).
            int inner = 0, outer = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    double px = x - kTip + (sx + 0.5) / kSamples, py = y - kTip + (sy + 0.5) / kSamples;
                    inner += InsideArrow(px - 0.5, py - 1.0);
                    bool grown = false;
                    for (int d = 0; d < 8 && !grown; ++d) {
                        double angle = d * 3.14159265 / 4;
                        grown = InsideArrow(px - 0.5 + std::cos(angle) * 1.1, py - 1.0 + std::sin(angle) * 1.1);
                    }
                    outer += grown || InsideArrow(px - 0.5, py - 1.0);
                }
            }
            const int total = kSamples * kSamples;
            const Uint32 alpha = static_cast<Uint32>(255 * outer / total);
            const Uint32 grey = static_cast<Uint32>(255 * inner / (outer > 0 ? outer : 1));
            pixels[y * (image->pitch / 4) + x] = alpha << 24 | grey << 16 | grey << 8 | grey;
        }
    }
    if (IMG_SavePNG(image, argv[1]) != 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    SDL_FreeSurface(image);
    return 0;
}
