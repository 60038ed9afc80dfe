// Renders the font "systemFont": a 16 x 16 grid of glyph cells (white glyphs, alpha = coverage)
// from a TrueType font, and the ascii resource file with its cell size, line spacing and the
// advance width of every code. Codes 160-255 are Latin-1; control codes are blank with the
// width of a space.
//   make_system_font <font.ttf> <pixel size> <output folder>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// Goes over the codes twice: the first pass measures them, because the sheet cannot be created
// before the widest cell is known, and the second draws them. The resource file then records the
// same measurements.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <font.ttf> <pixel size> <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[3];
    // No SDL subsystem is started: the tool needs surfaces and files, but no window.
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "SDL_ttf: %s\n", SDL_GetError());
        return 1;
    }
    TTF_Font* font = TTF_OpenFont(argv[1], std::atoi(argv[2]));
    if (font == nullptr) {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], TTF_GetError());
        return 1;
    }
    TTF_SetFontHinting(font, TTF_HINTING_NORMAL);

    // Leaves out 0-31 and 127-159, the two control ranges.
    auto printable = [](int code) { return (code >= 32 && code < 127) || code >= 160; };
    int spaceAdvance = 0;
    // Read before the loop because it is the width of each code that has no glyph of its own.
    TTF_GlyphMetrics32(font, ' ', nullptr, nullptr, nullptr, nullptr, &spaceAdvance);
    int advances[256];
    int cellWidth = 1;
    for (int code = 0; code < 256; ++code) {
        int minX = 0, maxX = 0, advance = spaceAdvance;
        if (printable(code) && TTF_GlyphIsProvided32(font, static_cast<Uint32>(code))) {
            TTF_GlyphMetrics32(font, static_cast<Uint32>(code), &minX, &maxX, nullptr, nullptr, &advance);
        }
        advances[code] = advance;
        // A glyph can reach past its advance: with advance 7 and maxX 9 the cell must be at least
        // 9 wide.
        cellWidth = std::max({cellWidth, advance, maxX});
    }
    const int cellHeight = TTF_FontHeight(font);
    // A line skip of 11 is kept; 12 or more gives 10.
    const int leading = TTF_FontLineSkip(font) < 12 ? TTF_FontLineSkip(font) : 10;

    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, 16 * cellWidth, 16 * cellHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    // White with alpha 0, not black, so that filtering at a glyph's edge does not blend in a dark
    // fringe.
    SDL_FillRect(sheet, nullptr, 0x00FFFFFFu);
    for (int code = 0; code < 256; ++code) {
        if (!printable(code) || !TTF_GlyphIsProvided32(font, static_cast<Uint32>(code))) continue;
        SDL_Surface* glyph = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(code), SDL_Color{255, 255, 255, 255});
        if (glyph == nullptr) continue;
        // Copies colour and alpha as they are, so the coverage reaches the sheet unchanged.
        SDL_SetSurfaceBlendMode(glyph, SDL_BLENDMODE_NONE);
        // Clipped to the cell, so an oversized glyph cannot spill into its neighbour.
        SDL_Rect source{0, 0, std::min(glyph->w, cellWidth), std::min(glyph->h, cellHeight)};
        // Code 65 ("A") goes to column 1 of row 4, at x = cellWidth and y = 4 * cellHeight.
        SDL_Rect target{(code % 16) * cellWidth, (code / 16) * cellHeight, source.w, source.h};
        SDL_BlitSurface(glyph, &source, sheet, &target);
        SDL_FreeSurface(glyph);
    }
    const std::string sheetPath = folder + "/systemFont.png";
    if (IMG_SavePNG(sheet, sheetPath.c_str()) != 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", sheetPath.c_str(), SDL_GetError());
        return 1;
    }

    std::ofstream kas(folder + "/systemFont.kas", std::ios::binary);
    kas << "kAsc\n# The system font, made by tools/make_system_font from " << argv[1] << " at " << argv[2]
        << " pixels.\n[systemFont]\nresourceType = font\nresourceVersion = 1\n"
        << "fontBitmap = systemFont\ncellWidth = " << cellWidth << "\ncellHeight = " << cellHeight
        << "\nleading = " << leading << "\nkerning = 0\n";
    // The same order as the sheet, one line for each row of cells: the width of code 65 is the
    // second number of charWidth4.
    for (int row = 0; row < 16; ++row) {
        kas << "charWidth" << row << " = ";
        for (int column = 0; column < 16; ++column) kas << (column ? ", " : "") << advances[row * 16 + column];
        kas << "\n";
    }
    std::printf("systemFont: cells %d x %d, leading %d, space %d\n", cellWidth, cellHeight, leading, spaceAdvance);
    SDL_FreeSurface(sheet);
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_Quit();
    // A stream that failed to open or to write stays failed, so one test here covers the errors
    // noticed so far.
    return kas ? 0 : 1;
}
