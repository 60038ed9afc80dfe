// The explorer's layout of its picture.
#include "PictureLayout.h"

#include <algorithm>
#include <cmath>

PictureLayout PictureLayout::For(int width, int height) {
    PictureLayout layout;
    if (width <= 0 || height <= 0) return layout;
    const int room = std::max(kSmallest, std::min(width - 2 * kSideMargin, height - kTop - kBottomMargin));
    // Whole multiples show every pixel as a square of pixels; one is taken where it gives up
    // less than an eighth of the room.
    const int multiple = room / kSide * kSide;
    layout.size = multiple > 0 && multiple * 8 >= room * 7 ? multiple : room;
    if (layout.size == kSide && width >= kUsualLeft + kSide + kSideMargin && height >= kTop + kSide + kBottomMargin) {
        return layout;  // its own size at the usual place
    }
    layout.left = (width - layout.size) / 2;
    layout.top = kTop + std::max(0, (height - kTop - kBottomMargin - layout.size) / 2);
    return layout;
}

int PictureLayout::PixelX(std::int32_t x) const {
    return static_cast<int>(std::floor(static_cast<double>(x - left) * kSide / size));
}

int PictureLayout::PixelY(std::int32_t y) const {
    return static_cast<int>(std::floor(static_cast<double>(y - top) * kSide / size));
}
