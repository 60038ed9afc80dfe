// A bitmap font resource: one glyph sheet with the 256 character codes in a 16 x 16 grid of
// equal cells (code c in column c mod 16, row c div 16), and the metrics that place them.
#pragma once

#include "resources/RefPtr.h"
#include "resources/Resource.h"
#include "textures/Texture.h"

#include <cstdint>

namespace kez {

class FileReader;
class PropertyMap;

class Font : public Resource {
public:
    // From a font section: metrics, widths and the glyph sheet; throws "Failed to load bitmap for
    // font resource!" when there is no sheet.
    explicit Font(const PropertyMap& section);
    // From a binary body: always throws, fonts are read from ascii files only.
    explicit Font(FileReader& reader);
    ~Font() override;

    RefPtr<Texture> fontBitmap;        // the glyph sheet
    std::int32_t charWidth[256] = {};  // advance of each character code, in pixels
    std::int32_t cellWidth = 0;        // width of one glyph cell
    std::int32_t cellHeight = 0;       // height of one glyph cell
    std::int32_t kerning = 0;          // added to every advance (may be negative)
    std::int32_t leading = 0;          // distance from one text line to the next
};

}  // namespace kez
