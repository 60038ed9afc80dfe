// The PNG text chunks of a picture.
#include "PictureText.h"

// Builds the keyword and text pairs for PngFile::Start, in a fixed order: program and kernel, then
// the view and formula, then how the picture was coloured.
PngFile::TextChunks PictureTextChunks(const ExactView& view, const Plane& plane, std::int64_t iterations, ColouringMode colouring,
                                      const std::string& palette) {
    PngFile::TextChunks chunks = {{"Software", "Orbisca"},
                                  {"Orbisca.kernel", PointStorage::kKernelName},
                                  {"Orbisca.centre", view.CentreText()},
                                  {"Orbisca.halfExtent", view.HalfExtentText(17)},
                                  {"Orbisca.formula", FormulaName(plane.formula)}};
    // Only a Julia plane gets this keyword, its two constant texts joined by one space; otherwise
    // it is absent, not empty.
    if (plane.julia) chunks.push_back({"Orbisca.julia", plane.juliaReText + " " + plane.juliaImText});
    chunks.insert(chunks.end(), {{"Orbisca.iterations", std::to_string(static_cast<long long>(iterations))},
                                 {"Orbisca.colouring", ColouringName(colouring)},
                                 {"Orbisca.palette", palette}});
    return chunks;
}
