// Smooth and histogram colouring of the picture.
#include "Colouring.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr const char* kNames[] = {"range", "smooth", "histogram"};
constexpr double kEntriesPerStep = 32.0;
// Histograms over count ranges up to this long are tallied directly; longer ones are sorted.
constexpr std::uint32_t kLongestCountedRange = 1u << 22;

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

double SmoothCount(std::uint32_t passes, double zRe, double zIm, double cRe, double cIm, Formula formula) {
    // The batched kernel's z starts at c: one step is done before the first pass.
    double steps = static_cast<double>(passes) * PointStorage::kStepsPerPass + (PointStorage::kZStartsAtC ? 1 : 0);
    return WithFormula(formula, [&](auto chosen) {
        using F = decltype(chosen);
        // Past the escape radius |z| grows at every step; the bound only guards against a z given
        // from outside that does not.
        constexpr int kMostStepsOn = 64;
        for (int step = 0; step < kMostStepsOn && zRe * zRe + zIm * zIm < kColouringRadius * kColouringRadius; ++step) {
            F::Step(zRe, zIm, cRe, cIm);
            steps += 1;
        }
        const double modulus = std::hypot(zRe, zIm);
        if (!std::isfinite(modulus) || modulus <= 1.0) return steps;
        return std::max(0.0, steps + 1.0 - std::log2(std::log(modulus)) / std::log2(F::kDegree));
    });
}

std::uint32_t SmoothPaletteIndex(double smoothCount, std::uint32_t paletteSize) {
    const double position = std::fmod(smoothCount * kEntriesPerStep, 2.0 * paletteSize);
    const auto entry = static_cast<std::uint32_t>(position);
    return entry < paletteSize ? entry : 2 * paletteSize - 1 - entry;
}

void CountSummary::Add(const std::uint32_t* counts, std::size_t n) {
    std::uint32_t low = 0xFFFFFFFFu, high = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Points still iterating have no flag: their mask is 0 and leaves the range as it is.
        const std::uint32_t escaped = static_cast<std::uint32_t>(static_cast<std::int32_t>(counts[i]) >> 31);
        const std::uint32_t passes = counts[i] & PointField::kCountMask;
        low = std::min(low, (passes & escaped) | ~escaped);
        high = std::max(high, passes & escaped);
    }
    if (low > high) return;  // nothing escaped here
    smallest = std::min(smallest, low);
    largest = std::max(largest, high);
    if (!histogram) return;
    // Tallied by count over this part's own range where that is short next to the part (an
    // export adds a row at a time), else sorted; then added to the picture's by distinct count.
    if (high - low < kLongestCountedRange && high - low < 4 * std::max<std::size_t>(n, 1024)) {
        std::vector<std::uint64_t> tally(high - low + 1, 0);
        for (std::size_t i = 0; i < n; ++i) {
            if (counts[i] & PointField::kEscaped) tally[(counts[i] & PointField::kCountMask) - low] += 1;
        }
        for (std::uint32_t k = 0; k <= high - low; ++k) {
            if (tally[k] != 0) escapesByCount[low + k] += tally[k];
        }
        return;
    }
    std::vector<std::uint32_t> escaped;
    for (std::size_t i = 0; i < n; ++i) {
        if (counts[i] & PointField::kEscaped) escaped.push_back(counts[i] & PointField::kCountMask);
    }
    std::sort(escaped.begin(), escaped.end());
    for (std::size_t i = 0; i < escaped.size();) {
        std::size_t j = i;
        while (j < escaped.size() && escaped[j] == escaped[i]) ++j;
        escapesByCount[escaped[i]] += j - i;
        i = j;
    }
}

void CountSummary::Finish() {
    atMostDense.clear();
    atMostSparse.clear();
    std::uint64_t atMost = 0;
    for (const auto& [passes, escapes] : escapesByCount) {
        atMost += escapes;
        atMostSparse.emplace_back(passes, atMost);
    }
    total = static_cast<double>(atMost);
    escapesByCount.clear();
    if (atMostSparse.empty() || largest - smallest >= kLongestCountedRange) return;
    atMostDense.assign(largest - smallest + 1, 0);
    std::size_t next = 0;
    for (std::uint32_t k = 0; k <= largest - smallest; ++k) {
        while (next < atMostSparse.size() && atMostSparse[next].first <= smallest + k) ++next;
        atMostDense[k] = atMostSparse[next - 1].second;
    }
}

double CountSummary::ShareAtMost(std::uint32_t passes) const {
    if (!atMostDense.empty()) return static_cast<double>(atMostDense[passes - smallest]) / total;
    const auto after = std::upper_bound(atMostSparse.begin(), atMostSparse.end(), passes,
                                        [](std::uint32_t value, const auto& entry) { return value < entry.first; });
    return after == atMostSparse.begin() ? 0.0 : static_cast<double>((after - 1)->second) / total;
}

CountColouring::CountColouring(ColouringMode mode, Formula formula, const std::uint32_t* palette,
                               std::uint32_t paletteSize, const CountSummary& summary)
    : mode(mode),
      formula(formula),
      palette(palette),
      paletteSize(paletteSize),
      summary(summary),
      spread(summary.Largest() > summary.Smallest()),
      range(spread ? summary.Largest() - summary.Smallest() : 1),
      reciprocal(1.0 / static_cast<double>(range)) {}

namespace {

// Writes colour(i, count) into each pixel the field covers, the rows over the workers.
template <class Colour>
void ColourRows(const PointStorage& points, kez::TextureLock& view, Colour colour) {
    const std::uint32_t* counts = points.Counts();
    const std::int32_t width = std::min(view.width, PointField::kSide);
    const std::int32_t height = std::min(view.height, PointField::kSide);
#pragma omp parallel for schedule(static)
    for (std::int32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(view.pixels + static_cast<std::ptrdiff_t>(y) * view.pitch);
        for (std::int32_t x = 0; x < width; ++x) {
            const int i = y * PointField::kSide + x;
            row[x] = colour(i, counts[i]);
        }
    }
}

}  // namespace

void ColourPicture(const PointStorage& points, const CountColouring& colouring, kez::TextureLock& view) {
    // The mode is decided once, outside the loop over the pixels.
    switch (colouring.Mode()) {
        case ColouringMode::kSmooth:
            ColourRows(points, view, [&](int i, std::uint32_t count) {
                return colouring.Smooth(count, points.ZRe(i), points.ZIm(i), points.CRe(i), points.CIm(i));
            });
            return;
        case ColouringMode::kHistogram:
            ColourRows(points, view, [&](int, std::uint32_t count) { return colouring.Histogram(count); });
            return;
        case ColouringMode::kRange:
            ColourRows(points, view, [&](int, std::uint32_t count) { return colouring.Range(count); });
            return;
    }
}
