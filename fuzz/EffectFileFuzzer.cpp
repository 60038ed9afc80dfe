// The effect-file parser: parameters, structs, functions and techniques of an effect file.
#include "FuzzSupport.h"

#include "d3d9/effect_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    d3d9::EffectDescription effect;
    std::string error;
    d3d9::ParseEffect(fuzzsupport::AsText(data, size), "input.fx", effect, error);
    return 0;
}
