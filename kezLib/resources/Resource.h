// The resource base: name, file name and type, filled from arguments, from a section of an ascii
// resource file or from the body of a binary one; the resource types with their key words and
// display names.
#pragma once

#include "resources/RefPtr.h"

#include <cstdint>
#include <string>

namespace kez {

class FileReader;
class PropertyMap;

// Resource type ids.
enum ResourceType : std::int32_t {
    ResourceTypeResource = 0,
    ResourceTypeTexture = 1,
    ResourceTypeGeometry = 2,
    ResourceTypeMesh = 3,
    ResourceTypeFont = 4,
    ResourceTypeEffect = 5,
    ResourceTypeMaterial = 6,
    ResourceTypeTMAnimation = 7,
    ResourceTypeAnimCollection = 8,
    ResourceTypeWindow = 9,
    ResourceTypeWindowStatic = 10,
    ResourceTypeWindowButton = 11,
    ResourceTypeWindowTextbox = 12,
    ResourceTypeWindowDropbox = 13,
    ResourceTypeAny = 14,
};

// The id whose key word equals the lower-cased text; throws "Invalid resource type!" (in double
// quotes) for any other text.
std::int32_t TypeIdFromName(const std::string& text);
// The display name of ids 0 to 14 ("Texture", "Font", ..., "Any").
const char* TypeDisplayName(std::int32_t type);

class PropertyMap;

class Resource : public RefCountable {
public:
    Resource(std::string name, std::string filename, std::int32_t type);
    // From a section: "_name", "_filename" and the type of "resourceType", which must be `expectedType`.
    Resource(const PropertyMap& properties, std::int32_t expectedType);
    // From a binary body: the type word (which must be `expectedType`) and the name string.
    Resource(FileReader& reader, std::int32_t expectedType);
    virtual ~Resource();

    // Writes the resource's settings; throws "Couldn't serialize object!" (in double quotes).
    virtual void SerializeAscii(PropertyMap& properties);
    // Writes the resource as a binary body; throws likewise.
    virtual void SerializeBinary(std::string& output);
    // The device is about to be reset; the default does nothing.
    virtual void OnLostDevice();
    // The device has been reset; the default does nothing.
    virtual void OnResetDevice();

    const std::string& GetName() const { return name; }
    const std::string& GetFilename() const { return filename; }
    std::int32_t GetType() const { return type; }
    // The manager names an effect made from an effect file after the name it was asked for.
    void Rename(const std::string& newName) { name = newName; }

private:
    std::string name;
    std::string filename;
    std::int32_t type;
};

}  // namespace kez
