// Draws the texture "rainbow", the explorer's palette source: a smooth gradient from deep blue
// through cyan, white-yellow and orange to dark red and back, 1024 x 4 pixels (the top row is
// sampled). The explorer maps escape counts linearly onto the palette, and most points escape
// within the first few per cent of the largest count, so the gradient runs on a logarithmic
// scale: its first pixels change quickly, its last ones slowly.
//   make_rainbow <output.png>
#include "Gradient.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    const std::vector<gradient::Stop> stops = {{0.00, 0, 7, 100},   {0.16, 32, 107, 203}, {0.42, 237, 255, 255},
                                               {0.64, 255, 170, 0}, {0.86, 120, 2, 0},    {1.00, 0, 7, 100}};
    const bool written = gradient::WritePalette(argv[1], [&](int x, int width) {
        return gradient::ColourAt(stops, std::log2(1.0 + x) / std::log2(static_cast<double>(width)));
    });
    return written ? 0 : 1;
}
