// Indexing a resource file: AddFile reads the magic and then either the binary directory or the
// ascii sections. The first byte picks the extension (.kas or .kbi), so that both magics meet
// both extensions.
#include "FuzzSupport.h"

#include "resources/ResourceManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string name = data[0] % 2 == 0 ? "input.kas" : "input.kbi";
    kez::ResourceManager::Instance().AddFile(fuzzsupport::WriteInput(data + 1, size - 1, name));
    fuzzsupport::ForgetResources();
    return 0;
}
