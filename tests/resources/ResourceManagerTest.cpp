// The repository index (directory scan, version and duplicate rules), the cache, counted
// references and the data directory.
#include "resources/ResourceManager.h"
#include "support/ConsoleLines.h"
#include "support/Files.h"
#include "support/ImageFiles.h"
#include "support/TempDirectory.h"

#include "d3d9/d3dx9.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

using namespace kez;
using testsupport::LengthPrefixed;
using testsupport::Word;
using testsupport::WriteBytes;

namespace {

// The manager is one instance shared by the whole process, so its index and cache would carry over
// from test to test. The index is emptied before and after each test and the cached resources are
// released afterwards.
class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Manager().ClearIndex(); }
    void TearDown() override {
        Manager().ReleaseAll();
        Manager().ClearIndex();
    }
    static ResourceManager& Manager() { return ResourceManager::Instance(); }
    testsupport::TempDirectory directory;
};

// An empty version leaves the resourceVersion line out altogether, which is how the tests reach
// the default version 0.
std::string FontSection(const std::string& name, const std::string& version) {
    return "[" + name + "]\nresourceType = font\n" + (version.empty() ? "" : "resourceVersion = " + version + "\n");
}

TEST_F(ResourceManagerTest, HigherVersionsReplaceInPlaceAndEqualOnesAreDuplicates) {
    WriteBytes("d/a.kas", "kAsc" + FontSection("systemFont", "1") + FontSection("other", "") + "[tex]\nresourceType=Texture\n");
    // Version 2 beats the 1 from a.kas and takes its place. The version "x" is not a number and
    // counts as 0, equal to the version of the "other" already there, so that one is the
    // duplicate.
    WriteBytes("d/b.kas", "kAsc" + FontSection("systemFont", "2") + FontSection("other", "x"));
    // A version lower than the indexed one is neither a replacement nor a duplicate: it gets an
    // entry of its own. Lookups by name still find version 2, which stands earlier in the index.
    WriteBytes("d/c.kas", "kAsc" + FontSection("systemFont", "1"));
    auto lines = testsupport::ConsoleLinesOf([] { Manager().AddDirectory("d"); });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Added resource named \"systemFont\", filename \"d/a.kas\", type Font, version 1.",
                         "Added resource named \"other\", filename \"d/a.kas\", type Font, version 0.",
                         "Added resource named \"tex\", filename \"d/a.kas\", type Texture, version 0.",
                         "Replaced resource by name \"systemFont\", filename \"d/b.kas\", type Font, version 2.",
                         "Warning! Duplicate resources found: Resource name 'other', type 'Font', version 0. Using the "
                         "first encountered resource in file 'd/a.kas', and discarding the second one found in file "
                         "'d/b.kas'",
                         "Added resource named \"systemFont\", filename \"d/c.kas\", type Font, version 1.",
                     }));
    const ResourceEntry* font = Manager().FindEntry(ResourceTypeFont, "systemFont");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->version, 2);
    EXPECT_EQ(font->filename, "d/b.kas");
    // Comparing addresses shows that the new version sits in the slot of the old one, ahead of
    // "other" and "tex", and was not appended.
    EXPECT_EQ(&Manager().Index()[0], font) << "replaced in place";
    // ResourceTypeAny matches on the name alone, whereas a definite type must match too, so the
    // texture is not found as a font.
    EXPECT_EQ(Manager().FindEntry(ResourceTypeAny, "tex")->type, ResourceTypeTexture);
    EXPECT_EQ(Manager().FindEntry(ResourceTypeFont, "tex"), nullptr);
}

TEST_F(ResourceManagerTest, FilesAreIndexedByExtensionAndResourceFilesByMagic) {
    // Extensions match in any case, so .PNG counts as a texture. The .jpeg and .kezimg files and
    // the .kas file with neither magic leave no entry and no message. An effect keeps its
    // extension in its name, "glow.fx", while a texture loses it.
    WriteBytes("d/Rainbow.PNG", "x");
    WriteBytes("d/noise.jpeg", "x");
    WriteBytes("d/glow.fx", "x");
    WriteBytes("d/sub/picture.kezimg", "x");
    // The magic decides how a resource file is read and the extension only earns a warning: this
    // binary directory is read in full in spite of its .kas name, as is the ascii text in
    // text.kbi.
    WriteBytes("d/binary.kas", Word(0x59206739) + Word(1) + Word(0) + Word(4) + LengthPrefixed("binFont") + Word(7) + Word(40));
    WriteBytes("d/text.kbi", "kAsc" + FontSection("textFont", ""));
    WriteBytes("d/other.kas", "neither magic");
    // The trailing slash must not double up in the file names: they still begin "d/".
    auto lines = testsupport::ConsoleLinesOf([] { Manager().AddDirectory("d/"); });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Added resource named \"Rainbow\", filename \"d/Rainbow.PNG\", type Texture, version 0.",
                         "Warning: Binary resource file has .kas extension.",
                         "Added resource named \"binFont\", filename \"d/binary.kas\", type Font, version 7.",
                         "Added resource named \"glow.fx\", filename \"d/glow.fx\", type Effect, version 0.",
                         "Warning: Ascii resource file has .kbi extension.",
                         "Added resource named \"textFont\", filename \"d/text.kbi\", type Font, version 0.",
                     }));
    // The base offset in this file is 0, so the entry's own 40 comes through unchanged.
    EXPECT_EQ(Manager().FindEntry(ResourceTypeFont, "binFont")->offset, 40);
    EXPECT_EQ(Manager().FindEntry(ResourceTypeAny, "noise"), nullptr);
}

TEST_F(ResourceManagerTest, ASectionWithoutAValidTypeEndsItsFileButNotTheScan) {
    // "fonts" is not a type name. The section before it has already been indexed and stays, the
    // one after it is not reached, and b.kas is scanned as usual.
    WriteBytes("d/a.kas", "kAsc[good]\nresourceType=font\n[bad]\nresourceType=fonts\n[later]\nresourceType=font\n");
    WriteBytes("d/b.kas", "kAsc[next]\nresourceType=font\n");
    auto lines = testsupport::ConsoleLinesOf([] { Manager().AddDirectory("d"); });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Added resource named \"good\", filename \"d/a.kas\", type Font, version 0.",
                         "$3Error:$0 File \"d/a.kas\" is damaged: section 'bad' has no valid resource type!",
                         "Added resource named \"next\", filename \"d/b.kas\", type Font, version 0.",
                     }));
    EXPECT_EQ(Manager().FindEntry(ResourceTypeFont, "later"), nullptr);
}

// Links to one folder from two places and a link back up: every real directory is scanned once,
// its files indexed once, and each skipped way in is said once.
TEST_F(ResourceManagerTest, EveryRealDirectoryIsScannedOnce) {
    WriteBytes("d/shared/s.kas", "kAsc" + FontSection("s", ""));
    std::filesystem::create_directories("d/a");
    std::filesystem::create_directories("d/b");
    // The scan goes in name order, so d/a/to is the first way into the shared folder and gives the
    // file its indexed path. The real d/shared is met last and is therefore the one reported as a
    // repeat.
    std::filesystem::create_directory_symlink("../shared", "d/a/to");
    std::filesystem::create_directory_symlink("../shared", "d/b/to");
    // This link leads from the shared folder back to d itself. Following it would start the scan
    // over inside itself.
    std::filesystem::create_directory_symlink("..", "d/shared/up");
    auto lines = testsupport::ConsoleLinesOf([] { Manager().AddDirectory("d"); });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Added resource named \"s\", filename \"d/a/to/s.kas\", type Font, version 0.",
                         "$2Warning:$0 Directory \"d/a/to/up\" leads back into \"d\"; it is skipped.",
                         "$2Warning:$0 Directory \"d/b/to\" is \"d/a/to\" again; it is skipped.",
                         "$2Warning:$0 Directory \"d/shared\" is \"d/a/to\" again; it is skipped.",
                     }));
    EXPECT_EQ(Manager().Index().size(), 1u);
}

TEST_F(ResourceManagerTest, AScanStopsAtItsDepthBound) {
    std::string path = "d";
    // Builds a chain of 69 folders, five past the bound of 64, with one font at level 10 and one
    // at the very bottom. Only the first may be indexed.
    for (int level = 1; level <= ResourceManager::kDeepestScan + 5; ++level) {
        path += "/n";
        if (level == 10) WriteBytes(path + "/shallow.kas", "kAsc" + FontSection("shallow", ""));
    }
    WriteBytes(path + "/deep.kas", "kAsc" + FontSection("deep", ""));
    std::string deepest = "d";
    // The folder at level 64 is itself the one skipped, with d counted as level 0, so level 63 is
    // the last whose contents are read.
    for (int level = 1; level <= ResourceManager::kDeepestScan; ++level) deepest += "/n";
    // In the expected text, path.substr(0, 21) is the folder at level 10: one character for "d"
    // and two for each of the ten "/n".
    auto lines = testsupport::ConsoleLinesOf([] { Manager().AddDirectory("d"); });
    // Depth first, in name order: the folder "n" before the file "shallow.kas" beside it.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "$2Warning:$0 Directory \"" + deepest + "\" is nested deeper than 64 levels; it is skipped.",
                         "Added resource named \"shallow\", filename \"" + path.substr(0, 21) +
                             "/shallow.kas\", type Font, version 0.",
                     }));
}

// Special files are reported by name and skipped without blocking: a named pipe would block an
// open for ever, and /dev/zero never ends. A binary file that holds only its magic is named too.
TEST_F(ResourceManagerTest, SpecialFilesAndABareMagicAreReportedByName) {
    std::filesystem::create_directories("d");
    // The pipe has no writer, so an ordinary blocking open for reading would hang the test here
    // instead of failing it.
    ASSERT_EQ(::mkfifo("d/pipe.kas", 0644), 0);
    std::filesystem::create_symlink("/dev/zero", "d/zero.kbi");
    // The file ends where the entry count should be, which is reported as a directory running past
    // its end.
    WriteBytes("d/z.kbi", Word(0x59206739));
    auto lines = testsupport::ConsoleLinesOf([] { Manager().AddDirectory("d"); });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "$3Error:$0 Couldn't open file \"d/pipe.kas\"!",
                         "$3Error:$0 File \"d/z.kbi\" is damaged: its directory runs past its end!",
                         "$3Error:$0 Couldn't open file \"d/zero.kbi\"!",
                     }));
    // A file larger than any resource file of ours is refused by name, not read (a sparse one
    // here: its length costs no disk).
    WriteBytes("d/huge.kas", "kAsc");
    // 256 << 20 is 268,435,456 bytes, the largest size accepted, and one more is the first
    // refused. The file still begins with the ascii magic, so its size is the only reason to turn
    // it away.
    ASSERT_EQ(::truncate("d/huge.kas", (256 << 20) + 1), 0);
    EXPECT_EQ(testsupport::ConsoleLinesOf([] { Manager().AddFile("d/huge.kas"); }),
              (std::vector<std::string>{"$3Error:$0 File \"d/huge.kas\" is larger than 268435456 bytes; it is not read."}));
    ASSERT_EQ(::mkfifo("d/pipe.png", 0644), 0);
    std::filesystem::create_symlink("/dev/zero", "d/zero.png");
    // The image functions open files by themselves, without the manager, so the pipe and the
    // endless device are tried on them as well. The call has to come back with a failure.
    for (const char* image : {"d/pipe.png", "d/zero.png"}) {
        d3d9::D3DXIMAGE_INFO info{};
        EXPECT_TRUE(win32::FAILED(d3d9::D3DXGetImageInfoFromFileA(image, &info))) << image;
    }
    // An image wider than any texture the device creates is refused before it is decoded.
    WriteBytes("d/wide.bmp", testsupport::Bmp(8193, 1, std::vector<std::uint32_t>(8193, 0)));
    // 8192 is the widest image accepted and 8193 the first refused, so the pair pins the limit
    // from both sides. One row is enough, since only the width is in question.
    WriteBytes("d/widest.bmp", testsupport::Bmp(8192, 1, std::vector<std::uint32_t>(8192, 0)));
    d3d9::D3DXIMAGE_INFO info{};
    EXPECT_TRUE(win32::FAILED(d3d9::D3DXGetImageInfoFromFileA("d/wide.bmp", &info)));
    EXPECT_EQ(d3d9::D3DXGetImageInfoFromFileA("d/widest.bmp", &info), d3d9::D3D_OK);
    EXPECT_EQ(info.Width, 8192u);
}

// A name with "$" in it prints as it is, not as a colour code.
TEST_F(ResourceManagerTest, NamesWithDollarSignsPrintAsTheyAre) {
    // "$3" is what turns the word Error into colour, so the name is printed with its dollar sign
    // doubled. The file promises five entries and then ends, which makes the manager print the
    // name in an error.
    WriteBytes("d/price$3tag.kbi", Word(0x59206739) + Word(5));
    auto lines = testsupport::ConsoleLinesOf([] { Manager().AddDirectory("d"); });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "$3Error:$0 File \"d/price$$3tag.kbi\" is damaged: its directory runs past its end!",
                     }));
}

TEST_F(ResourceManagerTest, TheDataDirectoryComesFromTheEnvironment) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {nullptr, "./systemData"},
        {"", "./systemData"},
        {"/opt/data", "/opt/data"},
    };
    // An unset variable and an empty one both give the default directory. A value that is set is
    // returned as it stands, whether or not such a directory exists.
    for (const auto& [value, expected] : cases) {
        if (value == nullptr) {
            unsetenv("kezLibDataDir");
        } else {
            setenv("kezLibDataDir", value, 1);
        }
        EXPECT_EQ(ResourceManager::GetDataDirectory(), expected);
    }
    setenv("kezLibDataDir", std::string(255, 'a').c_str(), 1);
    EXPECT_EQ(ResourceManager::GetDataDirectory(), std::string(255, 'a'));
    // 255 characters is the longest value accepted. A longer one is not cut short, which would
    // name some other directory, but gives way to the default.
    setenv("kezLibDataDir", std::string(256, 'a').c_str(), 1);
    EXPECT_EQ(ResourceManager::GetDataDirectory(), "./systemData");
    // The environment belongs to the process, so the variable is removed again for the tests that
    // run after this one.
    unsetenv("kezLibDataDir");
}

// A resource that records its destruction.
class Probe : public Resource {
public:
    // The flag belongs to the test and is written by the destructor, so it must outlive the probe:
    // the tests declare it before the pointer that holds the probe. The window type is what lets
    // HasWindowResource and FindWindowResource find it.
    Probe(const std::string& name, bool* destroyed) : Resource(name, "", ResourceTypeWindow), gone(destroyed) {}
    ~Probe() override { *gone = true; }
    bool* gone;
};

TEST_F(ResourceManagerTest, CountedReferencesAndTheCacheKeepResourcesAlive) {
    bool destroyed = false;
    {
        // The pointer takes over the new object and brings its count to 1. The inner scope below
        // raises it to 2 and its end brings it back.
        RefPtr<Resource> held(new Probe("root", &destroyed));
        EXPECT_EQ(held->RefCount(), 1);
        {
            RefPtr<Resource> copy = held;
            EXPECT_EQ(held->RefCount(), 2);
        }
        EXPECT_EQ(held->RefCount(), 1);
        // The count is 1 here, so an assignment that let go of the old object before taking the
        // new one would destroy the probe while it is still in use.
        held = held;  // assigning the object already held changes nothing
        EXPECT_EQ(held->RefCount(), 1);
        Manager().Track(held);
        EXPECT_TRUE(Manager().HasWindowResource("root"));
        EXPECT_EQ(Manager().FindWindowResource("root").get(), held.get());
        // An empty name is compared like any other and does not match the tracked "root".
        EXPECT_FALSE(Manager().FindCached(ResourceTypeWindow, ""));
        // Drops the manager's hold on the probe but not the caller's, so the name can no longer be
        // found while the object lives on until this scope ends.
        Manager().ReleaseAll();
        EXPECT_FALSE(destroyed) << "still held by the caller";
        EXPECT_FALSE(Manager().HasWindowResource("root"));
    }
    EXPECT_TRUE(destroyed);
}

TEST_F(ResourceManagerTest, SerialisingAPlainResourceIsAnError) {
    bool destroyed = false;
    RefPtr<Resource> probe(new Probe("p", &destroyed));
    std::string out;
    // This line is what fails if nothing is thrown, because the try block below would then pass
    // without a check. That block only looks at the message, whose text includes the quotation
    // marks.
    EXPECT_THROW(probe->SerializeBinary(out), std::runtime_error);
    try {
        probe->SerializeBinary(out);
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "\"Couldn't serialize object!\"");
    }
}

TEST_F(ResourceManagerTest, TypeNamesMatchWholeKeyWordsInAnyCase) {
    EXPECT_EQ(TypeIdFromName("Font"), 4);
    EXPECT_EQ(TypeIdFromName("FONT"), 4);
    EXPECT_EQ(TypeIdFromName("windowdropbox"), 13);
    // Near misses are refused, not trimmed or cut to fit: "windows" goes one letter past "window",
    // and "font " ends in a blank. "any" is refused as well, although type 14 is displayed as
    // "Any" below.
    for (const char* invalid : {"resource", "any", "windows", "font ", ""}) {
        EXPECT_THROW(TypeIdFromName(invalid), std::runtime_error) << invalid;
    }
    EXPECT_STREQ(TypeDisplayName(7), "TMAnimation");
    EXPECT_STREQ(TypeDisplayName(14), "Any");
}

}  // namespace
