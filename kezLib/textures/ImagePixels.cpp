// Image pixels through D3DX's decoder.
#include "textures/ImagePixels.h"

#include "d3d9/d3dx9.h"

namespace kez {

// Decodes an image file into the caller's pixel vector and accepts the result only when both sides
// are nonzero and the vector holds at least width times height pixels; width and height are set
// only then.
bool ReadImagePixels(const std::string& path, std::uint32_t& width, std::uint32_t& height,
                     std::vector<std::uint32_t>& pixels, std::string& why) {
    using namespace d3d9;
    D3DXIMAGE_INFO info{};
    const auto result = D3DXLoadImagePixelsFromFileA(path.c_str(), &info, &pixels);
    if (result < 0 || info.Width == 0 || info.Height == 0 ||
        pixels.size() < static_cast<std::size_t>(info.Width) * info.Height) {
        why = DXGetErrorStringA(result);
        return false;
    }
    width = info.Width;
    height = info.Height;
    return true;
}

}  // namespace kez
