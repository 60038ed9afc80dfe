// Files that the explorer and the export write beside the user's own: a picture appears whole
// under its own name or not at all, whatever stands at or beside that name, and a noted location
// is a whole line or nothing.
#include "export/AppendLine.h"
#include "export/PngFile.h"
#include "support/Files.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

namespace {

std::set<std::string> FolderEntries(const std::string& path) {
    std::set<std::string> names;
    DIR* folder = ::opendir(path.c_str());
    while (const dirent* entry = folder ? ::readdir(folder) : nullptr) {
        if (entry->d_name[0] != '.') names.insert(entry->d_name);
    }
    if (folder) ::closedir(folder);
    return names;
}

bool WritePicture(PngFile& png, const std::string& path, std::uint32_t colour) {
    const std::vector<std::uint32_t> row(16, colour);
    if (!png.Start(path, 16, 4, {{"Orbisca.centre", "0 0"}})) return false;
    for (int y = 0; y < 4; ++y) {
        if (!png.AddRow(row.data())) return false;
    }
    return png.Finish();
}

// Two writers of one name at once: each writes its own temporary file; the first to finish takes
// the name, the other is told and leaves nothing. A file or link at "NAME.part" is not touched.
TEST(FileWritingTest, TwoWritersOfOneNameEachKeepTheirOwnFile) {
    testsupport::TempDirectory directory;
    testsupport::WriteBytes("picture.png.part", "the user's own file");
    ASSERT_EQ(::symlink("elsewhere.txt", "picture.png.part2"), 0);
    PngFile first, second;
    const std::vector<std::uint32_t> red(16, 0xFFFF0000u), blue(16, 0xFF0000FFu);
    ASSERT_TRUE(first.Start("picture.png", 16, 4, {}));
    ASSERT_TRUE(second.Start("picture.png", 16, 4, {}));
    for (int y = 0; y < 4; ++y) {
        ASSERT_TRUE(first.AddRow(red.data()));
        ASSERT_TRUE(second.AddRow(blue.data()));
    }
    EXPECT_TRUE(second.Finish());
    EXPECT_FALSE(first.Finish());
    EXPECT_TRUE(first.NameTaken());
    EXPECT_NE(first.Error().find("picture.png exists"), std::string::npos) << first.Error();
    EXPECT_TRUE(first.NameAs("picture-2.png")) << first.Error();
    EXPECT_EQ(FolderEntries("."), (std::set<std::string>{"picture.png", "picture-2.png", "picture.png.part",
                                                          "picture.png.part2"}));
    EXPECT_EQ(testsupport::ReadFile("picture.png.part"), "the user's own file");
    EXPECT_NE(::access("elsewhere.txt", F_OK), 0);
    // The two pictures differ: each is the one its writer wrote.
    EXPECT_NE(testsupport::ReadFile("picture.png"), testsupport::ReadFile("picture-2.png"));
}

// A dangling link at the final name is a taken name: nothing is written through it.
TEST(FileWritingTest, ALinkAtTheNameIsNeverWrittenThrough) {
    testsupport::TempDirectory directory;
    ASSERT_EQ(::symlink("target.png", "picture.png"), 0);
    PngFile png;
    EXPECT_FALSE(WritePicture(png, "picture.png", 0xFF00FF00u));
    EXPECT_TRUE(png.NameTaken());
    png.Discard();
    EXPECT_NE(::access("target.png", F_OK), 0);
    EXPECT_EQ(FolderEntries("."), (std::set<std::string>{"picture.png"}));
}

// A picture abandoned midway (a cancelled export) leaves nothing; one that cannot be started
// says why.
TEST(FileWritingTest, AnUnfinishedPictureLeavesNothing) {
    testsupport::TempDirectory directory;
    {
        PngFile png;
        const std::vector<std::uint32_t> row(16, 0);
        ASSERT_TRUE(png.Start("picture.png", 16, 4, {}));
        ASSERT_TRUE(png.AddRow(row.data()));
    }
    EXPECT_TRUE(FolderEntries(".").empty());
    PngFile png;
    EXPECT_FALSE(png.Start("missing/picture.png", 16, 4, {}));
    EXPECT_EQ(png.Error(), "No such file or directory");
}

// A line that the file system takes only in part (here a file size limit standing in for a full
// disk) is taken back whole; the next line starts a line of its own.
TEST(FileWritingTest, AnAppendThatFailsLeavesNoHalfLine) {
    testsupport::TempDirectory directory;
    std::string why;
    ASSERT_TRUE(AppendWholeLine("locations.txt", "-0.75 0 1.3", why)) << why;
    const std::string before = testsupport::ReadFile("locations.txt");
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous);
    rlimit limit{}, saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    limit.rlim_cur = before.size() + 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool appended = AppendWholeLine("locations.txt", "-0.7436438870371587 0.13182590420531198 1e-10", why);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_FALSE(appended);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(testsupport::ReadFile("locations.txt"), before);
    ASSERT_TRUE(AppendWholeLine("locations.txt", "0 1 1e-60", why)) << why;
    EXPECT_EQ(testsupport::ReadFile("locations.txt"), before + "0 1 1e-60\n");
    EXPECT_FALSE(AppendWholeLine("missing/locations.txt", "0 0 1", why));
    EXPECT_EQ(why, "No such file or directory");
}

}  // namespace
