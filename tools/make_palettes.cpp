// Draws the explorer's further palettes, each a texture "palette-<name>" of 1024 x 4 pixels
// (the top row is sampled) into a folder: smooth gradients through a few colour stops, none of
// them black, so that an escaped point is never drawn like a point of the set.
//   make_palettes <folder>
#include "Gradient.h"

#include <string>

namespace {

struct Palette {
    const char* name;
    std::vector<gradient::Stop> stops;
};

const Palette kPalettes[] = {
    {"fire", {{0.00, 48, 4, 8}, {0.30, 170, 20, 10}, {0.55, 240, 110, 10}, {0.80, 255, 220, 60}, {1.00, 255, 255, 230}}},
    {"ocean", {{0.00, 4, 20, 60}, {0.35, 10, 90, 140}, {0.65, 40, 180, 190}, {0.85, 170, 235, 230}, {1.00, 245, 255, 250}}},
    {"grey", {{0.00, 24, 24, 24}, {1.00, 250, 250, 250}}},
    {"twilight", {{0.00, 30, 10, 60}, {0.30, 110, 30, 130}, {0.55, 220, 80, 120}, {0.80, 250, 170, 120}, {1.00, 255, 240, 200}}},
    {"forest", {{0.00, 10, 40, 20}, {0.35, 40, 110, 40}, {0.65, 150, 190, 60}, {0.85, 230, 230, 150}, {1.00, 250, 250, 225}}},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    for (const Palette& palette : kPalettes) {
        const std::string path = std::string(argv[1]) + "/palette-" + palette.name + ".png";
        const bool written = gradient::WritePalette(path.c_str(), [&](int x, int width) {
            return gradient::ColourAt(palette.stops, x / (width - 1.0));
        });
        if (!written) return 1;
    }
    return 0;
}
