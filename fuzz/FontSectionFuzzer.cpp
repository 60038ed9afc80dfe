// The font section loader: every section of an ascii file read as a font (metrics, the sixteen
// rows of widths, the glyph sheet).
#include "FuzzSupport.h"

#include "fonts/Font.h"
#include "resources/FileReader.h"
#include "resources/ResourceFile.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::StartHeadlessEngine();
    kez::FileReader reader(fuzzsupport::WriteInput(data, size, "input.kas"));
    reader.ReadInt32();
    for (kez::PropertyMap section : kez::ParseSections(reader)) {
        section.Set("resourceType", "font");
        try {
            kez::RefPtr<kez::Font> font(new kez::Font(section));
        } catch (const std::runtime_error&) {
            // A font without a glyph sheet is refused.
        }
    }
    fuzzsupport::ForgetResources();
    return 0;
}
