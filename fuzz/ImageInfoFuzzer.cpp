// The image-information probe: the header of any image file, read before a texture is made.
// The first byte picks the file's extension, which decides how a TGA file is recognised.
#include "FuzzSupport.h"

#include "d3d9/d3dx9.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const kNames[] = {"input.png", "input.jpg", "input.bmp", "input.gif", "input.tga", "input.dds"};
    const std::string path = fuzzsupport::WriteInput(data + 1, size - 1, kNames[data[0] % 6]);
    d3d9::D3DXIMAGE_INFO info{};
    d3d9::D3DXGetImageInfoFromFileA(path.c_str(), &info);
    return 0;
}
