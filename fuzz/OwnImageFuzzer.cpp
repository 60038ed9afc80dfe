// The framework's own image format: header, palette and pixels read into a device texture.
#include "FuzzSupport.h"

#include "textures/Texture.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::StartHeadlessEngine();
    const std::string path = fuzzsupport::WriteInput(data, size, "input.kezimg");
    try {
        kez::RefPtr<kez::Texture> texture(new kez::Texture("input", path));
    } catch (const std::runtime_error&) {
        // "Texture load failed!" and the pixel conversion's errors are the answers to bad files.
    }
    return 0;
}
