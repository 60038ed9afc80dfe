// The two resource file formats: ascii files ("kAsc" and sections of key = value lines) parsed
// into property maps, and binary files (a directory of typed, named, versioned entries).
#pragma once

#include "resources/FileReader.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kez {

// The first word of a binary resource file (bytes 0x39 0x67 0x20 0x59).
constexpr std::uint32_t kBinaryMagic = 0x59206739u;
// The first word of an ascii resource file, "kAsc".
constexpr std::uint32_t kAsciiMagic = 0x6373416Bu;

// One section of an ascii file: key to value; a missing key reads as "".
class PropertyMap {
public:
    const std::string& operator[](const std::string& key) const;
    void Set(const std::string& key, const std::string& value) { values[key] = value; }
    bool Has(const std::string& key) const { return values.count(key) != 0; }
    std::size_t Size() const { return values.size(); }

private:
    std::map<std::string, std::string> values;
};

// The sections of an ascii file from the reader's position to its end, the header section
// (with "_filename" and an empty "_name") first; sections without keys of their own are dropped.
// A file that could not be opened has none.
std::vector<PropertyMap> ParseSections(FileReader& reader);
// The first section whose "_name" equals `name`, or null.
const PropertyMap* FindSection(const std::vector<PropertyMap>& sections, const std::string& name);

// One directory entry of a binary file; `offset` is absolute (base offset added).
struct DirectoryEntry {
    std::int32_t type;
    std::string name;
    std::int32_t version;
    std::int32_t offset;
};

// Reads the directory that follows the magic and hands each entry to `visit` in order, until
// `visit` returns false or the directory runs past the end of the file (reported as damage).
void ReadBinaryDirectory(FileReader& reader, const std::function<bool(const DirectoryEntry&)>& visit);

}  // namespace kez
