// The KEZ_INPUT script reader: lines of frame, event and arguments, or a message naming the bad
// line.
#include "FuzzSupport.h"

#include "hooks/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::script::ParseInputScript(fuzzsupport::AsText(data, size), "input.txt");
    return 0;
}
