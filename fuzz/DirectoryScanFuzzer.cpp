// The directory scan over a generated tree of folders, resource files and links (to folders
// anywhere in the tree, to files, and to nothing). Every resource file that can be reached is
// indexed exactly once, however many ways lead to it, and the scan ends in time proportional to
// the tree, not to the number of paths through it.
#include "FuzzSupport.h"

#include "resources/ResourceManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMostSteps = 96;

// The real resource files reachable from `folder`, links followed, each real folder once.
void Reachable(const fs::path& folder, std::set<std::pair<dev_t, ino_t>>& folders, std::set<std::string>& names) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !folders.insert({status.st_dev, status.st_ino}).second) return;
    std::error_code failed;
    for (const auto& entry : fs::directory_iterator(folder, failed)) {
        if (entry.is_directory(failed)) {
            Reachable(entry.path(), folders, names);
        } else if (entry.path().extension() == ".kas" && entry.is_regular_file(failed)) {
            names.insert(fs::canonical(entry.path(), failed).stem().string());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::WriteInput(data, 0, "unused");  // enters the target's working folder
    std::error_code ignored;
    fs::remove_all("tree", ignored);
    fs::create_directory("tree");
    std::vector<fs::path> folders{"tree"};
    int files = 0, links = 0;
    // Each step is three bytes: what to make, in which folder, and where a link points.
    for (std::size_t at = 0; at + 3 <= size && at / 3 < kMostSteps; at += 3) {
        const fs::path& in = folders[data[at + 1] % folders.size()];
        const fs::path& to = folders[data[at + 2] % folders.size()];
        switch (data[at] % 5) {
            case 0: {
                fs::path made = in / ("d" + std::to_string(folders.size()));
                fs::create_directory(made, ignored);
                folders.push_back(made);
                break;
            }
            case 1: {  // a link to a folder, relative to where it stands
                fs::path link = in / ("l" + std::to_string(links++));
                fs::create_directory_symlink(fs::relative(to, in, ignored), link, ignored);
                break;
            }
            case 2: {  // a link to a folder, absolute
                fs::path link = in / ("a" + std::to_string(links++));
                fs::create_directory_symlink(fs::absolute(to), link, ignored);
                break;
            }
            case 3: {  // a resource file whose one section has the file's own name
                const std::string name = "r" + std::to_string(files++);
                std::ofstream(in / (name + ".kas")) << "kAsc[" << name << "]\nresourceType = font\n";
                break;
            }
            default: {  // a link to nothing
                fs::create_symlink("missing" + std::to_string(links), in / ("x" + std::to_string(links) + ".kas"),
                                   ignored);
                ++links;
                break;
            }
        }
    }

    fuzzsupport::ForgetResources();
    kez::ResourceManager::Instance().AddDirectory("tree");

    std::set<std::pair<dev_t, ino_t>> reachedFolders;
    std::set<std::string> reachable;
    Reachable("tree", reachedFolders, reachable);
    std::set<std::string> indexed;
    for (const kez::ResourceEntry& entry : kez::ResourceManager::Instance().Index()) {
        if (!indexed.insert(entry.name).second) std::abort();  // the same file indexed twice
    }
    if (indexed != reachable) std::abort();  // a reachable file missed, or one from nowhere
    return 0;
}
