// The top row of a palette image as an export reads it, from whatever file lies in "data/": it
// is read or refused, never more than it can hold, every pixel opaque.
#include "FuzzSupport.h"

#include "export/PngTopRow.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint32_t> pixels;
    std::string error;
    if (ReadPngTopRow(fuzzsupport::WriteInput(data, size, "palette.png"), pixels, error)) {
        if (pixels.empty() || pixels.size() > (1u << 20)) std::abort();
        for (const std::uint32_t pixel : pixels) {
            if ((pixel >> 24) != 0xFF) std::abort();
        }
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
