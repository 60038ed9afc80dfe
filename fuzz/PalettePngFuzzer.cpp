// A palette image as the explorer and the export read it, from whatever file lies in "data/": it
// is read or refused with a reason, never more than it can hold.
#include "FuzzSupport.h"

#include "PaletteImage.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint32_t> palette(4096, 0xDEADBEEFu);
    std::string why;
    if (!ReadPaletteImage(fuzzsupport::WriteInput(data, size, "palette.png"), palette.data(), 4096, why) && why.empty()) {
        std::abort();
    }
    return 0;
}
