// A bitmap font: one glyph sheet with the 256 character codes in a 16 x 16 grid of equal cells,
// and the metrics that place them. The character code c sits in column c mod 16, row c div 16.
#pragma once

#include "app/SharedComPtr.h"
#include "d3d9/d3d9.h"

#include <cstdint>

namespace kez {

class Font {
public:
    SharedComPtr<d3d9::IDirect3DTexture9> fontBitmap;  // the glyph sheet
    std::int32_t charWidth[256] = {};  // advance of each character code, in pixels
    std::int32_t cellWidth = 0;        // width of one glyph cell
    std::int32_t cellHeight = 0;       // height of one glyph cell
    std::int32_t kerning = 0;          // added to every advance (may be negative)
    std::int32_t leading = 0;          // distance from one text line to the next
};

}  // namespace kez
