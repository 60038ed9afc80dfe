// Where the explorer puts its picture and its lines of text in a back buffer of a given size.
// The picture stays square and whole: as large as fits between the lines above it (from
// kTop) and the message and help lines below it (kBottomMargin), in whole multiples of its
// 512 pixels where such a multiple is nearly as large, and centred; where that is its own size
// and the usual place (60, 40) holds it, as the default 800 x 600 window does, it stays there.
#pragma once

#include <cstdint>

struct PictureLayout {
    static constexpr int kSide = 512;                 // the picture's own pixels a side
    static constexpr int kUsualLeft = 60, kTop = 40;  // its usual place
    static constexpr int kBottomMargin = 48;          // the message line and the help line
    static constexpr int kSideMargin = 8;
    static constexpr int kSmallest = 64;

    int left = kUsualLeft, top = kTop, size = kSide;  // on screen

    // The layout in a back buffer of that size; 0 for an unknown size gives the usual place.
    static PictureLayout For(int width, int height);
    // The picture pixel under a client position (beyond 0..kSide - 1 outside the picture).
    int PixelX(std::int32_t x) const;
    int PixelY(std::int32_t y) const;
};
