// The framework's own image files ("kez3"/"kez4"): a header, an optional palette and pixels in
// one of the framework's pixel formats, read into a 32-bit ARGB texture.
#pragma once

#include <string>

namespace kez {

class Texture;

// Reads the file into the texture: its description, palette and a one-level A8R8G8B8 device
// texture. Throws "Texture load failed!" (or the pixel conversion's error) on failure.
void LoadImageFile(Texture& texture, const std::string& path);

}  // namespace kez
