// The settings file reader, "settings.ini" as people edit it by hand.
#include "FuzzSupport.h"

#include "graphics/EngineSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LoadSettings(fuzzsupport::WriteInput(data, size, "input.ini").c_str());
    return 0;
}
