// The resource manager: the repository index of every resource the data directories offer, with
// its version and duplicate rules, and the cache of every resource loaded or created, kept until
// shutdown. Lookups go to the cache first and load from the index on demand.
#pragma once

#include "resources/RefPtr.h"
#include "resources/Resource.h"
#include "win32/win32.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kez {

class BaseTexture;
class Effect;
class Font;
class Window;
struct TextureDesc;

// The rectangle and background a window is created with.
struct WindowArguments {
    std::int32_t left, top, right, bottom;
    BaseTexture* background;
};

struct ResourceEntry {
    std::string name;       // compared byte for byte
    std::int32_t version;   // 0 for image and effect files
    std::string filename;   // directory path, '/', file name
    std::int32_t offset;    // absolute position of a binary body; 0 otherwise
    std::int32_t type;      // ResourceType
};

class ResourceManager {
public:
    static ResourceManager& Instance();
    // "kezLibDataDir" when it is set, not empty and shorter than 256 bytes; else "./systemData".
    static std::string GetDataDirectory();

    // Indexes every file under the directory, depth first, in listing order. Every real directory
    // is scanned once: a link back into a directory on the way down, a second way into one
    // already scanned, and a directory nested deeper than kDeepestScan levels are reported and
    // skipped.
    void AddDirectory(std::string path);
    static constexpr int kDeepestScan = 64;
    // Indexes one file according to its extension (and, for resource files, its magic). A
    // section without a valid type, or a resource file too short for its magic, is reported with
    // the file's name and ends that file.
    void AddFile(const std::string& path);
    // Inserts an entry: a higher version replaces, an equal one is dropped as a duplicate.
    void AddEntry(const ResourceEntry& entry);
    // The first entry of that type (ResourceTypeAny matches all) and name, or null.
    const ResourceEntry* FindEntry(std::int32_t type, const std::string& name) const;

    // The first cached resource of that type and name; null for an empty name.
    RefPtr<Resource> FindCached(std::int32_t type, const std::string& name) const;
    // Keeps a reference in the cache until ReleaseAll.
    void Track(const RefPtr<Resource>& resource);
    RefPtr<Resource> FindWindowResource(const std::string& name) const;
    bool HasWindowResource(const std::string& name) const;
    // Empties the cache, releasing its references in cache order.
    void ReleaseAll();
    // Empties the index.
    void ClearIndex();

    // Device loss and recovery, passed to every cached resource in cache order.
    void OnLostDevice();
    void OnResetDevice();

    // Textures: an empty one from a description, one from an image file under a name (the
    // cached one of that name if there is one), one from the repository by name.
    RefPtr<BaseTexture> CreateTexture(const std::string& name, const TextureDesc& desc);
    RefPtr<BaseTexture> LoadTexture(const std::string& filename, const std::string& name);
    RefPtr<BaseTexture> GetTexture(const std::string& name);
    // A font from the cache, else from the repository.
    RefPtr<Font> GetFont(const std::string& name);
    // An effect from the cache, else compiled from an effect file (names ending in ".fx") or
    // built from its section; only usable effects are cached.
    RefPtr<Effect> GetEffect(const std::string& name);
    // A new window under the cached window `parentName` (none when it is empty or unknown).
    RefPtr<Window> CreateWindowResource(const std::string& parentName, const std::string& name,
                                        const WindowArguments& arguments);

    const std::vector<RefPtr<Resource>>& Cache() const { return cache; }
    const std::vector<ResourceEntry>& Index() const { return index; }

    ~ResourceManager();

private:
    // What a scan has seen: the directories on the way down (their paths as scanned and which
    // real directories they are) and every real directory scanned so far with its first path.
    struct Scan {
        std::vector<std::pair<std::string, win32::FILE_ID_A>> ancestors;
        std::map<win32::FILE_ID_A, std::string> scanned;
    };

    ResourceManager() = default;
    // Indexes the directory's files and descends into its subdirectories, once per real one.
    void ScanDirectory(std::string path, Scan& scan);
    void IndexResourceFile(const std::string& path, const std::string& extension);
    RefPtr<Font> LoadFontFromFile(const std::string& path, const std::string& name);

    std::vector<RefPtr<Resource>> cache;
    std::vector<ResourceEntry> index;
    // Positions in the index of the first entry of each type and name, and of each name.
    std::map<std::pair<std::int32_t, std::string>, std::size_t> firstOfTypeAndName;
    std::map<std::string, std::size_t> firstOfName;
};

}  // namespace kez
