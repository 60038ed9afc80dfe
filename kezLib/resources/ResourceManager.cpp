// The repository index, the directory scan and the cache.
#include "resources/ResourceManager.h"

#include "diagnostics/Console.h"
#include "resources/FileReader.h"
#include "resources/ResourceFile.h"
#include "resources/TextHelpers.h"
#include "win32/win32.h"

#include <algorithm>

namespace kez {
namespace {

// Scans directories for resource, image and effect files, indexes what they offer, and keeps
// tracked resources alive in a cache. AddDirectory starts a recursive scan, AddFile sorts files by
// extension, and every find ends in AddEntry, which updates the index and its two lookup maps
// together. FindEntry tells where a resource is stored, while FindCached searches only objects
// passed to Track. The maps hold positions in the index, so entries may be replaced in place or
// appended, but not reordered or removed singly.
constexpr std::size_t kDataDirectoryBuffer = 256;

// Compares exactly, so the caller passes the extension in lower case and without its dot.
bool IsImageExtension(const std::string& extension) {
    for (const char* image : {"jpg", "png", "dds", "bmp", "gif", "tga"}) {
        if (extension == image) return true;
    }
    return false;
}

}  // namespace

ResourceManager& ResourceManager::Instance() {
    // Built at the first call, so a static initialiser in another source file can use the manager
    // even if it runs before this file's own.
    static ResourceManager manager;
    return manager;
}

// The manager exists before the entry point runs.
static ResourceManager& constructedEarly = ResourceManager::Instance();

ResourceManager::~ResourceManager() {
    ClearIndex();
    ReleaseAll();
}

std::string ResourceManager::GetDataDirectory() {
    char buffer[kDataDirectoryBuffer] = {};
    std::size_t required = 0;
    // An unset or empty variable gives the default directory, and so does a value that does not
    // fit the buffer together with its ending zero.
    if (win32::getenv_s(&required, buffer, sizeof buffer, "kezLibDataDir") != 0 || buffer[0] == '\0') {
        return "./systemData";
    }
    return buffer;
}

void ResourceManager::AddDirectory(std::string path) {
    // The record of visited directories lasts for this one call. Adding the same directory in a
    // second call scans it again, and AddEntry then sorts out the duplicates.
    Scan scan;
    ScanDirectory(std::move(path), scan);
}

void ResourceManager::ScanDirectory(std::string path, Scan& scan) {
    // The slash is put back when names are joined. The root "/" becomes an empty path here, which
    // is why the id lookup below passes "/" for it.
    if (!path.empty() && path.back() == '/') path.pop_back();
    win32::FILE_ID_A id{};
    if (!win32::GetFileIdA(path.empty() ? "/" : path.c_str(), &id)) return;
    // A link back into a directory that is being scanned would lead round in circles, and a
    // second way into a directory already scanned would index its files again.
    for (const auto& [ancestorPath, ancestorId] : scan.ancestors) {
        // Each ancestor is also in scanned, so this test has to come first for a loop to get its
        // own message.
        if (ancestorId == id) {
            Console::Print("$2Warning:$0 Directory \"%s\" leads back into \"%s\"; it is skipped.", path.c_str(),
                           ancestorPath.c_str());
            return;
        }
    }
    const auto earlier = scan.scanned.find(id);
    if (earlier != scan.scanned.end()) {
        Console::Print("$2Warning:$0 Directory \"%s\" is \"%s\" again; it is skipped.", path.c_str(),
                       earlier->second.c_str());
        return;
    }
    // Every level keeps a listing open and uses stack, so the depth is bounded. The starting
    // directory has no ancestors and counts as the first level.
    if (static_cast<int>(scan.ancestors.size()) >= kDeepestScan) {
        Console::Print("$2Warning:$0 Directory \"%s\" is nested deeper than %d levels; it is skipped.", path.c_str(),
                       kDeepestScan);
        return;
    }
    scan.scanned.emplace(id, path);
    win32::WIN32_FIND_DATAA found{};
    win32::HANDLE listing = win32::FindFirstFileA((path + "/*.*").c_str(), &found);
    if (listing == win32::INVALID_HANDLE_VALUE) return;
    // Added only once the listing is open, so the early returns above need no matching pop_back.
    scan.ancestors.emplace_back(path, id);
    do {
        const std::string name = found.cFileName;
        // These two entries name the directory itself and its parent; following them would print a
        // skip warning in nearly every directory.
        if (name == "." || name == "..") continue;
        const std::string full = path + "/" + name;
        if (found.dwFileAttributes & win32::FILE_ATTRIBUTE_DIRECTORY) {
            ScanDirectory(full, scan);
        } else {
            AddFile(full);
        }
    } while (win32::FindNextFileA(listing, &found));
    scan.ancestors.pop_back();
    win32::FindClose(listing);
}

void ResourceManager::AddFile(const std::string& path) {
    const std::string extension = ToLower(GetExtension(path));
    if (extension == "kas" || extension == "kbi") {
        IndexResourceFile(path, extension);
    } else if (IsImageExtension(extension)) {
        std::string fileName = GetFileName(path);
        // The cut of four characters fits a dot and three letters, as in "wall.png" to "wall"; a
        // longer extension in IsImageExtension would need another cut. With version 0, an entry of
        // the same type and name from a resource file wins if its version is higher.
        AddEntry({fileName.substr(0, fileName.size() >= 4 ? fileName.size() - 4 : 0), 0, path, 0, ResourceTypeTexture});
    } else if (extension == "fx") {
        // Effects keep their extension in the name, so "glow.fx" is indexed as "glow.fx".
        AddEntry({GetFileName(path), 0, path, 0, ResourceTypeEffect});
    }
}

void ResourceManager::IndexResourceFile(const std::string& path, const std::string& extension) {
    FileReader reader(path);
    if (!reader.IsOpen()) return;
    if (reader.Size() < 4) {
        reader.ReportDamage("it is too short to hold a resource file's magic");
        return;
    }
    const std::uint32_t magic = static_cast<std::uint32_t>(reader.ReadInt32());
    // The magic alone decides how the file is read; an extension that doesn't match only brings a
    // warning. A file with neither magic adds nothing.
    if (magic == kBinaryMagic) {
        if (extension == "kas") Console::Print("Warning: Binary resource file has .kas extension.");
        ReadBinaryDirectory(reader, [&](const DirectoryEntry& entry) {
            AddEntry({entry.name, entry.version, path, entry.offset, entry.type});
            // Returning true asks for the next entry. Entries added before damage is met stay in
            // the index.
            return true;
        });
    } else if (magic == kAsciiMagic) {
        if (extension == "kbi") Console::Print("Warning: Ascii resource file has .kbi extension.");
        for (const PropertyMap& section : ParseSections(reader)) {
            // The header section has an empty name and describes no resource.
            if (section["_name"].empty()) continue;
            std::int32_t version = section.Has("resourceVersion") ? ParseInt(section["resourceVersion"]) : 0;
            std::int32_t type = ResourceTypeResource;
            try {
                type = TypeIdFromName(section["resourceType"]);
            } catch (const std::exception&) {
                // A damaged or hand-written file must not end the program: the rest of this file
                // is skipped, and the scan goes on with the next file.
                reader.ReportDamage(("section '" + section["_name"] + "' has no valid resource type").c_str());
                // Sections before this one have already been added and stay indexed.
                return;
            }
            AddEntry({section["_name"], version, path, 0, type});
        }
    }
}

// For versions 1, 3 and 2 of one resource, in that order: 1 is appended, 3 takes over its place,
// and 2 is appended but not found by a lookup.
void ResourceManager::AddEntry(const ResourceEntry& entry) {
    // Only the first entry of a type and name decides; a later one of a lower version is kept
    // behind it.
    const auto first = firstOfTypeAndName.find({entry.type, entry.name});
    if (first != firstOfTypeAndName.end()) {
        ResourceEntry& existing = index[first->second];
        if (existing.version < entry.version) {
            // Type and name are equal here, so both maps still point to the right place after the
            // entry is overwritten.
            existing = entry;
            Console::Print("Replaced resource by name \"%s\", filename \"%s\", type %s, version %d.", entry.name.c_str(),
                           entry.filename.c_str(), TypeDisplayName(entry.type), entry.version);
            return;
        }
        if (existing.version == entry.version) {
            Console::Print("Warning! Duplicate resources found: Resource name '%s', type '%s', version %d. Using the "
                           "first encountered resource in file '%s', and discarding the second one found in file '%s'",
                           entry.name.c_str(), TypeDisplayName(entry.type), entry.version, existing.filename.c_str(),
                           entry.filename.c_str());
            return;
        }
    }
    // The position is taken before push_back, when index.size() is the place the entry will get.
    // emplace leaves an existing key alone, so a lower version does not displace the first.
    firstOfTypeAndName.emplace(std::make_pair(entry.type, entry.name), index.size());
    // This map ignores the type: if a texture and then a mesh share a name, a search for
    // ResourceTypeAny finds the texture.
    firstOfName.emplace(entry.name, index.size());
    index.push_back(entry);
    Console::Print("Added resource named \"%s\", filename \"%s\", type %s, version %d.", entry.name.c_str(),
                   entry.filename.c_str(), TypeDisplayName(entry.type), entry.version);
}

// The result points into the index: ClearIndex ends its life, and a later AddEntry may change what
// it shows. Callers should copy what they need to keep.
const ResourceEntry* ResourceManager::FindEntry(std::int32_t type, const std::string& name) const {
    if (type == ResourceTypeAny) {
        const auto found = firstOfName.find(name);
        return found == firstOfName.end() ? nullptr : &index[found->second];
    }
    const auto found = firstOfTypeAndName.find({type, name});
    return found == firstOfTypeAndName.end() ? nullptr : &index[found->second];
}

RefPtr<Resource> ResourceManager::FindCached(std::int32_t type, const std::string& name) const {
    // Without this, any two unnamed resources of one type would be taken for the same one.
    if (name.empty()) return nullptr;
    for (const RefPtr<Resource>& resource : cache) {
        // The type must match exactly; unlike in FindEntry, ResourceTypeAny is no wildcard here.
        if (resource->GetType() == type && resource->GetName() == name) return resource;
    }
    return nullptr;
}

// Nothing checks for a resource of the same type and name; if there are two, FindCached returns
// the one tracked first.
void ResourceManager::Track(const RefPtr<Resource>& resource) { cache.push_back(resource); }

RefPtr<Resource> ResourceManager::FindWindowResource(const std::string& name) const {
    return FindCached(ResourceTypeWindow, name);
}

bool ResourceManager::HasWindowResource(const std::string& name) const {
    return static_cast<bool>(FindWindowResource(name));
}

void ResourceManager::ReleaseAll() {
    // Only the cache's own references are dropped, so a resource that is still held elsewhere
    // lives on.
    for (RefPtr<Resource>& resource : cache) resource.reset();
    cache.clear();
}

void ResourceManager::ClearIndex() {
    // All three go together, since a position left in a map would point at a wrong or absent
    // entry.
    index.clear();
    firstOfTypeAndName.clear();
    firstOfName.clear();
}

void ResourceManager::OnLostDevice() {
    // Resources are told in the order they were tracked. The loop walks the cache itself, so an
    // override must not call ReleaseAll.
    for (const RefPtr<Resource>& resource : cache) resource->OnLostDevice();
}

void ResourceManager::OnResetDevice() {
    for (const RefPtr<Resource>& resource : cache) resource->OnResetDevice();
}

}  // namespace kez
