// The zoom preview's resampling.
#include "ZoomPreview.h"

#include <algorithm>
#include <cmath>

void ZoomPreview::Start(const kez::TextureLock& shown, const ExactView& from, const ExactView& to) {
    width = shown.width;
    height = shown.height;
    source.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(shown.pixels + static_cast<std::ptrdiff_t>(y) * shown.pitch);
        std::copy(row, row + width, source.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    // Grid point (x, y) of a view lies at its left-top corner plus (x, y) spacings; in the old
    // view's pixels that is (new corner - old corner) / old spacing + (x, y) * new / old spacing.
    // The corners' difference is taken from the exact views, so deep views map as well.
    const FloatExp oldHalf = from.HalfExtentExp();
    const FloatExp oldSpacing = oldHalf * (2.0 / ExactView::kSide);
    auto ratio = [](const FloatExp& a, const FloatExp& b) { return FloatExp::Of(a.m / b.m, a.e - b.e).ToDouble(); };
    scale = ratio(to.HalfExtentExp(), oldHalf);
    FloatExp cornerRe, cornerIm;  // the new corner's offset from the old centre
    to.OffsetOfGridPoint(0, 0, from.Re(), from.Im(), cornerRe, cornerIm);
    offsetX = ratio(cornerRe, oldSpacing) + ExactView::kSide / 2.0;
    offsetY = ratio(cornerIm, oldSpacing) + ExactView::kSide / 2.0;
    active = std::isfinite(scale) && std::isfinite(offsetX) && std::isfinite(offsetY);
}

std::uint32_t ZoomPreview::At(int x, int y) const {
    const double oldX = std::floor(offsetX + x * scale + 0.5), oldY = std::floor(offsetY + y * scale + 0.5);
    if (!(oldX >= 0 && oldX < width && oldY >= 0 && oldY < height)) return kOutside;
    // The old picture's one-pixel frame is no part of its view: a point that falls on it takes
    // the pixel beside it, inside.
    const auto inside = [](double at, int size) { return static_cast<std::size_t>(std::clamp(at, 1.0, size - 2.0)); };
    return source[inside(oldY, height) * static_cast<std::size_t>(width) + inside(oldX, width)];
}
