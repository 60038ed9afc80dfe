// The binary resource body readers: a binary file is indexed, and every font and effect entry in
// its directory is then loaded by name, which seeks to the entry's body and reads it.
#include "FuzzSupport.h"

#include "effects/Effect.h"
#include "fonts/Font.h"
#include "resources/ResourceManager.h"

#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::StartHeadlessEngine();
    kez::ResourceManager& manager = kez::ResourceManager::Instance();
    manager.AddFile(fuzzsupport::WriteInput(data, size, "input.kbi"));
    const std::vector<kez::ResourceEntry> entries = manager.Index();
    for (const kez::ResourceEntry& entry : entries) {
        try {
            if (entry.type == kez::ResourceTypeFont) manager.GetFont(entry.name);
            if (entry.type == kez::ResourceTypeEffect) manager.GetEffect(entry.name);
        } catch (const std::runtime_error&) {
            // Refusing a body with a reason is the reader's answer to a bad one.
        }
    }
    fuzzsupport::ForgetResources();
    return 0;
}
