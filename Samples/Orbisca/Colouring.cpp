// Smooth and histogram colouring of the picture.
#include "Colouring.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr const char* kNames[] = {"range", "smooth", "histogram"};
constexpr double kEntriesPerStep = 32.0;
// Histograms over count ranges up to this long are counted directly; longer ones are sorted.
constexpr std::uint32_t kLongestCountedRange = 1u << 22;

// Calls colour(i, count) for the escaped points and writes its result, black for the others.
template <class Colour>
void ColourPicture(const PointStorage& points, kez::TextureLock& view, Colour colour) {
    const std::uint32_t* counts = points.Counts();
    const std::int32_t width = std::min(view.width, PointField::kSide);
    const std::int32_t height = std::min(view.height, PointField::kSide);
#pragma omp parallel for schedule(static)
    for (std::int32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(view.pixels + static_cast<std::ptrdiff_t>(y) * view.pitch);
        for (std::int32_t x = 0; x < width; ++x) {
            const int i = y * PointField::kSide + x;
            const std::uint32_t count = counts[i];
            row[x] = (count & PointField::kEscaped) ? colour(i, count & PointField::kCountMask) : kStillIteratingColour;
        }
    }
}

}  // namespace

const char* ColouringName(ColouringMode mode) { return kNames[static_cast<int>(mode)]; }

bool ColouringByName(const std::string& name, ColouringMode& mode) {
    for (const ColouringMode candidate : kColouringModes) {
        if (name == ColouringName(candidate)) {
            mode = candidate;
            return true;
        }
    }
    return false;
}

double SmoothCount(std::uint32_t passes, double zRe, double zIm) {
    // The batched kernel's z starts at c: one step is done before the first pass.
    const double steps = static_cast<double>(passes) * PointStorage::kStepsPerPass + (PointStorage::kZStartsAtC ? 1 : 0);
    const double modulus = std::hypot(zRe, zIm);
    if (!std::isfinite(modulus) || modulus <= 1.0) return steps;
    return std::max(0.0, steps + 1.0 - std::log2(std::log(modulus)));
}

std::uint32_t SmoothPaletteIndex(double smoothCount, std::uint32_t paletteSize) {
    const double position = std::fmod(smoothCount * kEntriesPerStep, 2.0 * paletteSize);
    const auto entry = static_cast<std::uint32_t>(position);
    return entry < paletteSize ? entry : 2 * paletteSize - 1 - entry;
}

void ColourSmooth(const PointStorage& points, const std::uint32_t* palette, std::uint32_t paletteSize,
                  kez::TextureLock& view) {
    ColourPicture(points, view, [&](int i, std::uint32_t passes) {
        return palette[SmoothPaletteIndex(SmoothCount(passes, points.ZRe(i), points.ZIm(i)), paletteSize)];
    });
}

void ColourHistogram(const PointStorage& points, std::uint32_t smallest, std::uint32_t largest,
                     const std::uint32_t* palette, std::uint32_t paletteSize, kez::TextureLock& view) {
    if (smallest > largest) {
        ColourPicture(points, view, [](int, std::uint32_t) { return kStillIteratingColour; });
        return;
    }
    const std::uint32_t* counts = points.Counts();
    const std::uint32_t range = largest - smallest + 1;
    if (range <= kLongestCountedRange) {
        // How many escaped with at most each count, by count.
        std::vector<std::uint32_t> atMost(range, 0);
        for (int i = 0; i < PointField::kPoints; ++i) {
            if (counts[i] & PointField::kEscaped) atMost[(counts[i] & PointField::kCountMask) - smallest] += 1;
        }
        for (std::uint32_t k = 1; k < range; ++k) atMost[k] += atMost[k - 1];
        const double total = atMost[range - 1];
        ColourPicture(points, view, [&](int, std::uint32_t passes) {
            return palette[static_cast<std::uint32_t>(atMost[passes - smallest] / total * (paletteSize - 1))];
        });
        return;
    }
    std::vector<std::uint32_t> escaped;
    for (int i = 0; i < PointField::kPoints; ++i) {
        if (counts[i] & PointField::kEscaped) escaped.push_back(counts[i] & PointField::kCountMask);
    }
    std::sort(escaped.begin(), escaped.end());
    const double total = static_cast<double>(escaped.size());
    ColourPicture(points, view, [&](int, std::uint32_t passes) {
        const auto atMost = std::upper_bound(escaped.begin(), escaped.end(), passes) - escaped.begin();
        return palette[static_cast<std::uint32_t>(static_cast<double>(atMost) / total * (paletteSize - 1))];
    });
}
