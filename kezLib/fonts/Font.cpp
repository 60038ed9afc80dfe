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

constexpr int kWidthRows = 16;
constexpr int kCodes = 256;

}  // namespace

Font::Font(const PropertyMap& section) : Resource(section, ResourceTypeFont) {
    kerning = ParseInt(section["kerning"]);
    leading = ParseInt(section["leading"]);
    cellWidth = ParseInt(section["cellWidth"]);
    cellHeight = ParseInt(section["cellHeight"]);
    // The rows only split one long list; widths past the 256th have no code and are ignored.
    int code = 0;
    for (int row = 0; row < kWidthRows; ++row) {
        for (const std::string& item : SplitList(section[KeyWithIndex("charWidth", row)], ',')) {
            if (code < kCodes) charWidth[code] = ParseInt(item);
            ++code;
        }
    }
    const auto [left, right] = SplitPair(section["fontBitmap"], ",");
    ResourceManager& manager = ResourceManager::Instance();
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
    if (font) Track(font);
    return font;
}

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
        if (!sections.front()["_name"].empty()) {
            throw std::runtime_error("Failed to load resource from file: The specified file is not a KezLib resource!");
        }
        const PropertyMap* section = FindSection(sections, name);
        if (section == nullptr) {
            throw std::runtime_error("Failed to load resource from file: Resource by the specified name wasn't found!");
        }
        PropertyMap withPath = *section;
        withPath.Set("_filename", path);
        return new Font(withPath);
    }
    if (magic == kBinaryMagic) {
        bool found = false;
        std::int32_t bodyOffset = 0;
        ReadBinaryDirectory(reader, [&](const DirectoryEntry& entry) {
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
