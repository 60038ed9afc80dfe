// Fonts: reading a font section, and the manager's GetFont.
#include "fonts/Font.h"

#include "diagnostics/Console.h"
#include "resources/FileReader.h"
#include "resources/ResourceFile.h"
#include "resources/ResourceManager.h"
#include "resources/TextHelpers.h"

#include <stdexcept>

namespace kez {
namespace {

// Builds fonts from resource files and hands them out by name. GetFont answers from the cache or
// finds the file in the index and passes it to LoadFontFromFile, which picks the section of that
// name in an ascii file, or the body's offset in a binary one, and constructs the font. The
// section constructor reads the metrics, then the character widths, and last the glyph sheet,
// without which it throws. The binary constructor ends in an exception, so a font only comes out
// of an ascii file.
constexpr int kWidthRows = 16;
constexpr int kCodes = 256;
// Cells and advances of a glyph sheet that a texture can hold (16 cells a row of at most 8192
// texels) with room to spare; positions computed from them stay far from overflowing.
constexpr std::int32_t kLargestMetric = 1024;

// A metric of the section, limited to the range; a value outside it is reported with the file's
// and the key's name, and the nearest limit is used.
std::int32_t Metric(const PropertyMap& section, const std::string& key, const std::string& text, std::int32_t lowest) {
    const std::int32_t value = ParseInt(text);
    if (value >= lowest && value <= kLargestMetric) return value;
    // Only out-of-range values get here, so one comparison picks the limit: with a lowest of 0, -5
    // becomes 0 and 5000 becomes 1024.
    const std::int32_t used = value < lowest ? lowest : kLargestMetric;
    Console::Print("$2Warning:$0 Font \"%s\" in \"%s\": %s = %d is out of range (%d to %d); %d is used.",
                   section["_name"].c_str(), section["_filename"].c_str(), key.c_str(), value, lowest, kLargestMetric,
                   used);
    return used;
}

}  // namespace

Font::Font(const PropertyMap& section) : Resource(section, ResourceTypeFont) {
    kerning = Metric(section, "kerning", section["kerning"], -kLargestMetric);
    leading = Metric(section, "leading", section["leading"], -kLargestMetric);
    // Cell sizes start at 0, whereas kerning and leading may go down to -1024.
    cellWidth = Metric(section, "cellWidth", section["cellWidth"], 0);
    cellHeight = Metric(section, "cellHeight", section["cellHeight"], 0);
    // The rows only split one long list; widths past the 256th have no code and are ignored.
    int code = 0;
    // The code runs on across the rows instead of restarting at row times 16. After a first row of
    // 16 items, the third item of the second row sets code 18; a shorter first row would shift
    // every later code down.
    for (int row = 0; row < kWidthRows; ++row) {
        const std::string key = KeyWithIndex("charWidth", row);
        for (const std::string& item : SplitList(section[key], ',')) {
            if (code < kCodes) charWidth[code] = Metric(section, key, item, -kLargestMetric);
            ++code;
        }
    }
    const auto [left, right] = SplitPair(section["fontBitmap"], ",");
    ResourceManager& manager = ResourceManager::Instance();
    // A single item is a name for GetTexture to look up, while a pair is passed on to LoadTexture
    // in the order written.
    RefPtr<BaseTexture> sheet = right.empty() ? manager.GetTexture(left) : manager.LoadTexture(left, right);
    fontBitmap = sheet.As<Texture>();
    if (!fontBitmap) throw std::runtime_error("Failed to load bitmap for font resource!");
}

Font::Font(FileReader& reader) : Resource(reader, ResourceTypeFont) {
    throw std::runtime_error("\"Loading fonts from binary files not implemented!\"");
}

Font::~Font() = default;

RefPtr<Font> ResourceManager::GetFont(const std::string& name) {
    if (RefPtr<Resource> cached = FindCached(ResourceTypeFont, name)) return cached.As<Font>();
    const ResourceEntry* entry = FindEntry(ResourceTypeFont, name);
    if (entry == nullptr) {
        Console::Print("Resource '%s' of type %s is not known to ResourceManager!", name.c_str(), "Font");
        return nullptr;
    }
    RefPtr<Font> font = LoadFontFromFile(std::string(entry->filename), name);
    // A null font is not tracked, so a later request for the same name goes through the file
    // again.
    if (font) Track(font);
    return font;
}

// Does not track the font it makes; GetFont does that with the result. Unreadable files and
// unknown formats give null, but a wrong or missing section in an ascii file throws.
RefPtr<Font> ResourceManager::LoadFontFromFile(const std::string& path, const std::string& name) {
    if (RefPtr<Resource> cached = FindCached(ResourceTypeFont, name)) return cached.As<Font>();
    FileReader reader(path);
    if (!reader.IsOpen() || reader.Size() == 0) {
        Console::Print("Failed to open file '%s' when loading resource '%s'!", path.c_str(), name.c_str());
        return nullptr;
    }
    const std::uint32_t magic = static_cast<std::uint32_t>(reader.ReadInt32());
    if (magic == kAsciiMagic) {
        std::vector<PropertyMap> sections = ParseSections(reader);
        // The first section of a resource file must have no name; a named one means that the file
        // is something else.
        if (!sections.front()["_name"].empty()) {
            throw std::runtime_error("Failed to load resource from file: The specified file is not a KezLib resource!");
        }
        const PropertyMap* section = FindSection(sections, name);
        if (section == nullptr) {
            throw std::runtime_error("Failed to load resource from file: Resource by the specified name wasn't found!");
        }
        // The path is added to a copy, so the parsed section stays unchanged. Metric prints this
        // path in its range warnings.
        PropertyMap withPath = *section;
        withPath.Set("_filename", path);
        return new Font(withPath);
    }
    if (magic == kBinaryMagic) {
        bool found = false;
        std::int32_t bodyOffset = 0;
        ReadBinaryDirectory(reader, [&](const DirectoryEntry& entry) {
            // Both type and name must match, since resources of different types may share a name.
            // The match records its offset and returns false to end the walk.
            if (entry.type != ResourceTypeFont || entry.name != name) return true;
            found = true;
            bodyOffset = entry.offset;
            return false;
        });
        if (!found) {
            Console::Print("Couldn't find resource '%s' in file binary resource file '%s'!", name.c_str(), path.c_str());
            return nullptr;
        }
        reader.Seek(static_cast<std::uint32_t>(bodyOffset));
        return new Font(reader);
    }
    Console::Print("File '%s' is an invalid resource file! (Loading resource '%s')", path.c_str(), name.c_str());
    return nullptr;
}

}  // namespace kez
