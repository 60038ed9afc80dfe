// What the fuzz targets share: a private working folder for the files they hand to the readers,
// and a headless engine on the software device for the readers that make textures or compile
// effects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzsupport {

// Writes the bytes to `name` in the target's private working folder (made, and entered, on first
// use; removed when the process ends) and returns the file's path.
std::string WriteInput(const std::uint8_t* data, std::size_t size, const std::string& name);

// The input as text.
inline std::string AsText(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Starts the engine once: a main window and the software device, without the settings dialog.
void StartHeadlessEngine();

// Forgets every cached resource and the whole index, so that one input never sees another's.
void ForgetResources();

}  // namespace fuzzsupport
