// Palette sampling.
#include "PaletteImage.h"

#include "d3d9/d3dx9.h"

#include <vector>

void SamplePaletteRow(const std::uint32_t* row, std::int64_t width, std::uint32_t* palette, int entries) {
    for (int k = 0; k < entries; ++k) {
        const std::int64_t x = static_cast<std::int64_t>(k) * width / entries;
        palette[k] = row != nullptr && x >= 0 && x < width ? row[x] : 0;
    }
}

bool ReadPaletteImage(const std::string& path, std::uint32_t* palette, int entries, std::string& why) {
    using namespace d3d9;
    D3DXIMAGE_INFO info{};
    std::vector<std::uint32_t> pixels;
    const HRESULT result = D3DXLoadImagePixelsFromFileA(path.c_str(), &info, &pixels);
    if (result < 0 || info.Width == 0 || info.Height == 0 || pixels.size() < info.Width) {
        why = std::string("cannot be read (") + path + ": " + DXGetErrorStringA(result) + ")";
        return false;
    }
    SamplePaletteRow(pixels.data(), info.Width, palette, entries);
    return true;
}
