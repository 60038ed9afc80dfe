// What a saved or exported picture says about itself in its PNG text chunks: the program and its
// kernel, the view (the centre with every digit it holds, the half-extent), its formula and for a
// Julia set its constant, the iterations, the colouring and the palette.
#pragma once

#include "Colouring.h"
#include "ExactView.h"
#include "formulas/Plane.h"
#include "PngFile.h"

#include <cstdint>
#include <string>

PngFile::TextChunks PictureTextChunks(const ExactView& view, const Plane& plane, std::int64_t iterations, ColouringMode colouring,
                                      const std::string& palette);
