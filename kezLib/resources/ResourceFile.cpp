// Parsing ascii resource files and reading binary directories.
#include "resources/ResourceFile.h"

#include "resources/TextHelpers.h"

namespace kez {

// Turns resource files into data that callers can look up: ascii text becomes a list of property
// maps, and a binary directory becomes entries handed one by one to a callback. ParseSections
// gathers keys in one current map and stores it at each bracketed line and once more at the end.
// ReadBinaryDirectory checks the bytes left before each group of fields and stops at the first
// damage. Looking up a missing key gives a reference to one shared empty string, so callers need
// no check first.
const std::string& PropertyMap::operator[](const std::string& key) const {
    static const std::string empty;
    auto found = values.find(key);
    return found == values.end() ? empty : found->second;
}

std::vector<PropertyMap> ParseSections(FileReader& reader) {
    std::vector<PropertyMap> sections;
    if (!reader.IsOpen()) return sections;
    PropertyMap current;
    current.Set("_filename", reader.Path());
    // With this second key the header section already passes the size test in finish, so it is
    // kept even if no key follows.
    current.Set("_name", "");
    // A section survives when it holds more than its name.
    auto finish = [&] {
        if (current.Size() > 1) sections.push_back(current);
    };
    // The position decides the end, as ReadLine can return an empty line before the file is
    // finished.
    while (reader.Position() < reader.Size()) {
        std::string line = Trim(reader.ReadLine());
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            finish();
            // A new map keeps keys of the previous section, "_filename" included, from carrying
            // over.
            current = PropertyMap();
            current.Set("_name", line.substr(1, line.size() - 2));
            continue;
        }
        // Only the first equals sign splits: "a=b=c" gives key "a" and value "b=c". A key that
        // comes again in a section overwrites the earlier value.
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        current.Set(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
    finish();
    return sections;
}

const PropertyMap* FindSection(const std::vector<PropertyMap>& sections, const std::string& name) {
    for (const PropertyMap& section : sections) {
        // The pointer leads into the caller's vector and is good only while that vector is
        // unchanged.
        if (section["_name"] == name) return &section;
    }
    return nullptr;
}

void ReadBinaryDirectory(FileReader& reader, const std::function<bool(const DirectoryEntry&)>& visit) {
    // The smallest entry: type, string length, version and offset words.
    constexpr std::uint32_t kSmallestEntry = 16;
    if (reader.Remaining() < 8) {  // the count and base words
        reader.ReportDamage("its directory runs past its end");
        return;
    }
    const std::uint32_t count = static_cast<std::uint32_t>(reader.ReadInt32());
    const std::int32_t base = reader.ReadInt32();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (reader.Remaining() < kSmallestEntry) {
            reader.ReportDamage("its directory runs past its end");
            return;
        }
        DirectoryEntry entry;
        entry.type = reader.ReadWord();
        entry.name = reader.ReadString();
        // ReadString has already reported the damage, so nothing more is printed.
        if (reader.Damaged()) return;
        // The name has used up part of the bytes checked above: with 16 left and a name of 5
        // bytes, only 3 remain for the two words.
        if (reader.Remaining() < 8) {
            reader.ReportDamage("its directory runs past its end");
            return;
        }
        entry.version = reader.ReadWord();
        // The sum is made unsigned because signed overflow would be undefined; base 100 and a
        // stored 20 give 120.
        entry.offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(base) +
                                                 static_cast<std::uint32_t>(reader.ReadWord()));
        if (!visit(entry)) return;
    }
}

}  // namespace kez
