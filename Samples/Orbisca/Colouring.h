// The colouring modes of the picture, for the explorer and the export alike: range colouring (the
// first and the default), by the escape count's place between the picture's smallest and largest;
// smooth colouring, by a continuous escape count taken from the escaped point's z on a fixed
// scale; and histogram colouring, by the share of escaped points that took at most as many
// passes. Points still iterating are black in every mode.
#pragma once

#include "PointField.h"
#include "formulas/Formulas.h"
#include "textures/TextureTypes.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

enum class ColouringMode { kRange, kSmooth, kHistogram };

// The colour of points still iterating (and settled ones), in every mode.
constexpr std::uint32_t kStillIteratingColour = 0xFF000000u;

// The modes in the order C steps through them.
constexpr std::array<ColouringMode, 3> kColouringModes = {ColouringMode::kRange, ColouringMode::kSmooth,
                                                          ColouringMode::kHistogram};

// "range", "smooth" or "histogram": the mode's name in "orbisca.ini" and on the status line.
const char* ColouringName(ColouringMode mode);
// The mode of that name; false for a name of none.
bool ColouringByName(const std::string& name, ColouringMode& mode);

// The continuous escape count of a point c that escaped after `passes` passes with z, for
// `formula` (of degree d): the orbit is carried on from z with the formula's steps until
// |z| >= kColouringRadius (those steps counted too), and the count is its steps plus
// 1 - log_d(ln |z|), which rises smoothly across that radius: far out one more step raises |z|
// to the power d and adds one to log_d(ln |z|). At the escape radius 2 itself that is far from
// true (c still counts beside z^d), which showed as rings where the escape count steps and as
// grain near the set; at 2^16 the difference is below what a palette entry shows. Where |z| is
// not finite (an orbit that overflowed), its steps. The escape counts themselves are untouched.
constexpr double kColouringRadius = 65536.0;
double SmoothCount(std::uint32_t passes, double zRe, double zIm, double cRe, double cIm, Formula formula);

// The palette entry of a continuous count: the palette is run through forwards and back, 32
// entries a step, so that neighbouring counts get neighbouring colours and a point's colour
// never depends on the other points.
std::uint32_t SmoothPaletteIndex(double smoothCount, std::uint32_t paletteSize);

// The escape counts of a whole picture that range and histogram colouring depend on: the
// smallest and the largest, and for histogram colouring how many points escaped with each count.
// The explorer adds its field at once; an export adds its tiles as they are computed.
class CountSummary {
public:
    explicit CountSummary(bool histogram) : histogram(histogram) {}
    // Takes in `n` points' counts (escaped or not).
    void Add(const std::uint32_t* counts, std::size_t n);
    // Ends the taking in, before ShareAtMost is asked.
    void Finish();
    // The escaped points' smallest and largest counts (smallest > largest where none escaped).
    std::uint32_t Smallest() const { return smallest; }
    std::uint32_t Largest() const { return largest; }
    // The share of the escaped points that escaped after at most `passes` passes (histogram).
    double ShareAtMost(std::uint32_t passes) const;

private:
    bool histogram;
    std::uint32_t smallest = 0xFFFFFFFFu, largest = 0;
    std::map<std::uint32_t, std::uint64_t> escapesByCount;  // while adding
    // After Finish: how many escaped with at most each count, densely from `smallest` where the
    // range is short, else by the distinct counts (sorted).
    std::vector<std::uint64_t> atMostDense;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> atMostSparse;
    double total = 0;
};

// The colour of a point in each mode, from its count (and, for smooth colouring, its escaped z and c)
// and the picture's summary: the explorer's picture and an export are coloured by this alone.
class CountColouring {
public:
    CountColouring(ColouringMode mode, Formula formula, const std::uint32_t* palette, std::uint32_t paletteSize,
                   const CountSummary& summary);
    std::uint32_t operator()(std::uint32_t count, double zRe, double zIm, double cRe, double cIm) const {
        switch (mode) {
            case ColouringMode::kSmooth: return Smooth(count, zRe, zIm, cRe, cIm);
            case ColouringMode::kHistogram: return Histogram(count);
            case ColouringMode::kRange: break;
        }
        return Range(count);
    }
    // The same for one mode, for loops that decide the mode once.
    std::uint32_t Range(std::uint32_t count) const {
        if (!spread) return kClearedColour;
        return (count & PointField::kEscaped) ? palette[RangeIndex(count & PointField::kCountMask)] : kStillIteratingColour;
    }
    std::uint32_t Smooth(std::uint32_t count, double zRe, double zIm, double cRe, double cIm) const {
        if (!(count & PointField::kEscaped)) return kStillIteratingColour;
        return palette[SmoothPaletteIndex(SmoothCount(count & PointField::kCountMask, zRe, zIm, cRe, cIm, formula),
                                          paletteSize)];
    }
    std::uint32_t Histogram(std::uint32_t count) const {
        if (!(count & PointField::kEscaped)) return kStillIteratingColour;
        return palette[static_cast<std::uint32_t>(summary.ShareAtMost(count & PointField::kCountMask) * (paletteSize - 1))];
    }
    ColouringMode Mode() const { return mode; }

    // In range colouring, a picture with fewer than two escape counts is cleared, every point:
    // there is no range to spread the palette over.
    static constexpr std::uint32_t kClearedColour = 0;

private:
    // (passes - smallest) * paletteSize / (largest - smallest), at most paletteSize - 1: the
    // division in double precision, corrected by one where rounding took it past the integer
    // quotient, so that it is exactly the integer division's.
    std::uint32_t RangeIndex(std::uint32_t passes) const {
        const std::uint64_t scaled = static_cast<std::uint64_t>(passes - summary.Smallest()) * paletteSize;
        std::uint64_t quotient = static_cast<std::uint64_t>(static_cast<double>(scaled) * reciprocal);
        if (quotient * range > scaled) {
            quotient -= 1;
        } else if ((quotient + 1) * range <= scaled) {
            quotient += 1;
        }
        return static_cast<std::uint32_t>(quotient < paletteSize - 1 ? quotient : paletteSize - 1);
    }

    ColouringMode mode;
    Formula formula;
    const std::uint32_t* palette;
    std::uint32_t paletteSize;
    const CountSummary& summary;
    bool spread;         // range colouring: at least two counts
    std::uint64_t range;  // largest - smallest
    double reciprocal;
};

// Colours the picture's 512 x 512 pixels (as far as the view reaches) from the field's points.
void ColourPicture(const PointStorage& points, const CountColouring& colouring, kez::TextureLock& view);
