// The DDS reader: the header alone, and the header with the pixels of level 0.
#include "FuzzSupport.h"

#include "d3d9/image_decoder.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    d3d9::D3DXIMAGE_INFO info{};
    d3d9::ReadDdsInfo(bytes, &info);
    d3d9::DecodedImage image;
    d3d9::DecodeDds(bytes, &image);
    return 0;
}
