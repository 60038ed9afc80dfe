// The PNG text chunks of a picture.
#include "PictureText.h"

PngFile::TextChunks PictureTextChunks(const ExactView& view, std::int64_t iterations, ColouringMode colouring,
                                      const std::string& palette) {
    return {{"Software", "Orbisca"},
            {"Orbisca.kernel", PointStorage::kKernelName},
            {"Orbisca.centre", view.CentreText()},
            {"Orbisca.halfExtent", view.HalfExtentText(17)},
            {"Orbisca.iterations", std::to_string(static_cast<long long>(iterations))},
            {"Orbisca.colouring", ColouringName(colouring)},
            {"Orbisca.palette", palette}};
}
