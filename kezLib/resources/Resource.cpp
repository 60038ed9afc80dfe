// The resource base and the type registry.
#include "resources/Resource.h"

#include "resources/FileReader.h"
#include "resources/ResourceFile.h"
#include "resources/TextHelpers.h"

#include <stdexcept>

namespace kez {
namespace {

// Ties resource type ids to their key words and display names, and fills the name, file name and
// type that each resource carries. The table is read by id in one direction and searched by key
// word in the other. Both loading constructors end in the same type check, so a resource of the
// wrong type throws and is never constructed. Serializing throws unless a derived class overrides
// it, while the device calls do nothing by default.
struct TypeName {
    const char* keyWord;  // null where the type has none
    const char* displayName;
};

// The position in the table is the type id, so the order must follow ResourceType: entry 4 is the
// font, as ResourceTypeFont is 4.
const TypeName kTypes[] = {
    {nullptr, "Resource"},         {"texture", "Texture"},         {"geometry", "Geometry"},
    {"mesh", "Mesh"},              {"font", "Font"},               {"effect", "Effect"},
    {"material", "Material"},      {"tmanimation", "TMAnimation"}, {"animcollection", "AnimCollection"},
    {"window", "Window"},          {"windowstatic", "WindowStatic"}, {"windowbutton", "WindowButton"},
    {"windowtextbox", "WindowTextbox"}, {"windowdropbox", "WindowDropbox"}, {nullptr, "Any"},
};

void ExpectType(std::int32_t type, std::int32_t expected) {
    if (type != expected) throw std::runtime_error("Invalid resource type!");
}

}  // namespace

std::int32_t TypeIdFromName(const std::string& text) {
    const std::string lowered = ToLower(text);
    // The loop leaves out ids 0 and 14, whose key word is null; comparing a std::string with a
    // null pointer is undefined.
    for (std::int32_t id = ResourceTypeTexture; id <= ResourceTypeWindowDropbox; ++id) {
        if (lowered == kTypes[id].keyWord) return id;
    }
    throw std::runtime_error("\"Invalid resource type!\"");
}

const char* TypeDisplayName(std::int32_t type) {
    // Ids read from a binary directory come here unchecked, so the range is tested before the
    // table is indexed.
    return type >= 0 && type <= ResourceTypeAny ? kTypes[type].displayName : "Unknown";
}

Resource::Resource(std::string resourceName, std::string resourceFilename, std::int32_t resourceType)
    : name(std::move(resourceName)), filename(std::move(resourceFilename)), type(resourceType) {}

// A section without "resourceType" reads as "" and already throws in TypeIdFromName; ExpectType
// catches known types that are not the wanted one.
Resource::Resource(const PropertyMap& properties, std::int32_t expectedType)
    : name(properties["_name"]), filename(properties["_filename"]), type(TypeIdFromName(properties["resourceType"])) {
    ExpectType(type, expectedType);
}

Resource::Resource(FileReader& reader, std::int32_t expectedType) : filename(reader.Path()) {
    // The reader must stand at the start of the body, and the two reads must keep this order, type
    // word before name.
    type = reader.ReadWord();
    name = reader.ReadString();
    ExpectType(type, expectedType);
}

Resource::~Resource() = default;

void Resource::SerializeAscii(PropertyMap&) { throw std::runtime_error("\"Couldn't serialize object!\""); }
void Resource::SerializeBinary(std::string&) { throw std::runtime_error("\"Couldn't serialize object!\""); }
void Resource::OnLostDevice() {}
void Resource::OnResetDevice() {}

}  // namespace kez
