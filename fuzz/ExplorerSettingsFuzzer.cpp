// The explorer's settings file "orbisca.ini" as people edit it by hand: whatever it holds, the
// settings read are ones the explorer can use (a flag, and names it can look up), and saving
// them and reading them back gives the same settings.
#include "FuzzSupport.h"

#include "ExplorerSettings.h"

#include <cstdlib>

namespace {

bool IsName(const std::string& value) {
    if (value.empty()) return false;
    for (const char c : value) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ExplorerSettings settings;
    settings.Load(fuzzsupport::WriteInput(data, size, "orbisca.ini").c_str());
    if (!IsName(settings.colouring) || !IsName(settings.palette)) std::abort();
    if (!settings.Save("saved.ini")) std::abort();
    ExplorerSettings again;
    again.Load("saved.ini");
    if (again.fastMode != settings.fastMode || again.colouring != settings.colouring ||
        again.palette != settings.palette) {
        std::abort();
    }
    return 0;
}
