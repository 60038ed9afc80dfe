// The colouring modes of the picture besides the range colouring (Picture.cpp), which is the
// first and the default: smooth colouring, by a continuous escape count taken from the escaped
// point's z on a fixed scale, and histogram colouring, by the share of escaped points that took
// at most as many passes. Points still iterating are black in every mode.
#pragma once

#include "PointField.h"
#include "textures/TextureTypes.h"

#include <array>
#include <cstdint>
#include <string>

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

// The continuous escape count of a point that escaped after `passes` passes with z: its steps
// plus 1 - log2(ln |z|), which rises smoothly across the escape radius (one more step squares
// |z| and adds one to log2(ln |z|)). Where |z| is not finite (an orbit that overflowed), its
// steps.
double SmoothCount(std::uint32_t passes, double zRe, double zIm);

// The palette entry of a continuous count: the palette is run through forwards and back, 32
// entries a step, so that neighbouring counts get neighbouring colours and a point's colour
// never depends on the other points.
std::uint32_t SmoothPaletteIndex(double smoothCount, std::uint32_t paletteSize);

// Writes the smooth colours of the escaped points and black for the others into the picture's
// 512 x 512 pixels (as far as the view reaches).
void ColourSmooth(const PointStorage& points, const std::uint32_t* palette, std::uint32_t paletteSize,
                  kez::TextureLock& view);

// Writes the histogram colours of the escaped points and black for the others: a point that
// escaped after n passes gets the entry at the share of escaped points with at most n passes,
// so that every colour of the palette covers about as many points. `smallest` and `largest` are
// the escaped points' smallest and largest counts (smallest > largest when none escaped).
void ColourHistogram(const PointStorage& points, std::uint32_t smallest, std::uint32_t largest,
                     const std::uint32_t* palette, std::uint32_t paletteSize, kez::TextureLock& view);
