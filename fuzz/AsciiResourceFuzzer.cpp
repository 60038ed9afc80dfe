// The ascii resource parser: sections of key = value lines after the magic, as any reader of an
// ascii resource file parses them, and the section lookup.
#include "FuzzSupport.h"

#include "resources/FileReader.h"
#include "resources/ResourceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kez::FileReader reader(fuzzsupport::WriteInput(data, size, "input.kas"));
    reader.ReadInt32();
    const std::vector<kez::PropertyMap> sections = kez::ParseSections(reader);
    for (const kez::PropertyMap& section : sections) kez::FindSection(sections, section["_name"]);
    return 0;
}
