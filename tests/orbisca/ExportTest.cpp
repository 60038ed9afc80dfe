// The export: the tiling changes no pixel in any colouring, and a 512 x 512 export has the escape
// counts of the explorer's field after as many passes.
#include "OrbiscaApp.h"
#include "export/ExportPicture.h"
#include "export/PngFile.h"
#include "export/TiledRender.h"
#include "support/Files.h"
#include "support/TempDirectory.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The pixels of a PNG file as 0xRRGGBB, row by row; empty where it cannot be read.
std::vector<std::uint32_t> Pixels(const std::string& path, int& width, int& height) {
    std::vector<std::uint32_t> pixels;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) return pixels;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    width = argb->w;
    height = argb->h;
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) pixels.push_back(row[x] & 0xFFFFFFu);
    }
    SDL_FreeSurface(argb);
    return pixels;
}

ExplorerOptions RenderOptions(const std::string& file, int width, int height, std::uint32_t passes,
                              const ExactView& view = ExactView(-0.7453, 0.1127, 0.01)) {
    ExplorerOptions options;
    options.render = true;
    options.renderWidth = width;
    options.renderHeight = height;
    options.renderFile = file;
    options.passes = passes;
    options.view = std::make_unique<ExactView>(view);
    return options;
}

// A palette of 64 colours in "data/rainbow.png", written as the palette generator writes them.
void WriteTestPalette() {
    ::mkdir("data", 0755);
    PngFile palette;
    std::vector<std::uint32_t> row;
    for (std::uint32_t k = 0; k < 64; ++k) row.push_back(0xFF000000u | k * 4 << 16 | (255 - k * 4) << 8 | (k * 37 & 255));
    ASSERT_TRUE(palette.Start("data/rainbow.png", 64, 1, {}));
    ASSERT_TRUE(palette.AddRow(row.data()));
    ASSERT_TRUE(palette.Finish());
}

// Renders the view in tiles of 512 and of 96 pixels and expects the same picture.
void ExpectTheTilingShowsNot(const std::string& name, const ExplorerOptions& whole, int width, int height) {
    ExplorerOptions tiled = RenderOptions(name + "-tiled.png", width, height, whole.passes, *whole.view);
    ASSERT_EQ(RunExport(whole, 512), 0) << name;
    ASSERT_EQ(RunExport(tiled, 96), 0) << name;
    int w = 0, h = 0, tiledWidth = 0, tiledHeight = 0;
    const std::vector<std::uint32_t> a = Pixels(whole.renderFile, w, h), b = Pixels(tiled.renderFile, tiledWidth, tiledHeight);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    ASSERT_EQ(tiledWidth, width);
    ASSERT_EQ(tiledHeight, height);
    int differing = 0;
    for (std::size_t k = 0; k < a.size(); ++k) differing += a[k] != b[k] ? 1 : 0;
    EXPECT_EQ(differing, 0) << name;
    EXPECT_GT(std::set<std::uint32_t>(a.begin(), a.end()).size(), 2u) << name << ": a picture, not a flat field";
}

TEST(ExportTest, TheTilingChangesNoPixelInAnyColouring) {
    testsupport::TempDirectory directory;
    WriteTestPalette();
    for (const char* colouring : {"range", "smooth", "histogram"}) {
        std::ofstream("orbisca.ini") << "colouring=" << colouring << "\r\n";
        const std::string whole = std::string(colouring) + "-whole.png";
        ExpectTheTilingShowsNot(colouring, RenderOptions(whole, 600, 400, 300), 600, 400);
        const std::string bytes = testsupport::ReadFile(whole);
        EXPECT_NE(bytes.find(std::string("Orbisca.colouring") + '\0' + colouring), std::string::npos);
        const std::string iterations = std::to_string(300 * PointStorage::kStepsPerPass);
        EXPECT_NE(bytes.find(std::string("Orbisca.iterations") + '\0' + iterations), std::string::npos);
    }
    // The file is never replaced.
    EXPECT_EQ(RunExport(RenderOptions("range-whole.png", 600, 400, 300), 512), 1);
}

// Until settled, the stopping rule is decided for the whole picture, and a deep picture's tiles,
// each with its own reference, still agree with one tile over the same points.
TEST(ExportTest, UntilSettledAndDeepTheTilingChangesNoPixel) {
    testsupport::TempDirectory directory;
    WriteTestPalette();
    std::ofstream("orbisca.ini") << "colouring=histogram\r\n";  // every count its own colour
    ExpectTheTilingShowsNot("settled, seahorse valley", RenderOptions("settled.png", 600, 400, 0), 600, 400);
    ExpectTheTilingShowsNot("settled, home", RenderOptions("home.png", 600, 400, 0, ExactView(-0.75, 0, 1.3)), 600, 400);
    // Off c = i itself: a grid point within 1e-37 of i (whose orbit stays on a repelling cycle)
    // escapes after a count that the rounding of its offset from either reference decides.
    ExactView deep;
    std::string error;
    ASSERT_TRUE(ExactView::FromText("3.7e-21", "1.0000000000000000000017", "1e-20", deep, error)) << error;
    ExpectTheTilingShowsNot("deep", RenderOptions("deep.png", 600, 400, 100, deep), 600, 400);
}

// --iterations counts steps: whole passes of the program's kernel, rounded up, as the text says.
TEST(ExportTest, IterationsAreStepsRoundedUpToWholePasses) {
    testsupport::TempDirectory directory;
    WriteTestPalette();
    ExplorerOptions options = RenderOptions("steps.png", 64, 64, 0);
    options.iterations = 1000;
    ASSERT_EQ(RunExport(options, 512), 0);
    const std::int64_t passes = (1000 + PointStorage::kStepsPerPass - 1) / PointStorage::kStepsPerPass;
    EXPECT_NE(testsupport::ReadFile("steps.png").find(std::string("Orbisca.iterations") + '\0' +
                                                      std::to_string(passes * PointStorage::kStepsPerPass)),
              std::string::npos);
}

// Refused before any work, the file named: a missing folder, a folder that is a file.
TEST(ExportTest, AnUnwritableDestinationIsRefusedBeforeTheFirstPass) {
    testsupport::TempDirectory directory;
    WriteTestPalette();
    testsupport::WriteBytes("plain-file", "not a folder");
    for (const std::string file : {"missing/dir/x.png", "plain-file/x.png"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunExport(RenderOptions(file, 4096, 4096, 1000000), 512), 1) << file;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("cannot write " + file), std::string::npos) << said;
        EXPECT_EQ(said.find("rendering"), std::string::npos) << "no work began: " << said;
    }
}

// Views in the doubles' range, and a deep one.
struct CountsCase {
    const char* name;
    const char* re;
    const char* im;
    const char* half;
};

TEST(ExportTest, A512ExportHasTheExplorersCountsAfterAsManyPasses) {
    const CountsCase cases[] = {
        {"home", "-0.75", "0", "1.3"},
        {"seahorse valley", "-0.7453", "0.1127", "0.005"},
        {"deep, near c = i", "5e-21", "1.000000000000000000002", "1e-20"},
    };
    for (const CountsCase& c : cases) {
        ExactView view;
        std::string error;
        ASSERT_TRUE(ExactView::FromText(c.re, c.im, c.half, view, error)) << error;
        OrbiscaApp app;
        app.Init(1, nullptr);
        app.ShowView(view);
        app.SetupFieldForView();
        const std::uint32_t passes = 3 * OrbiscaApp::kMaxPassesPerFrame;  // three frames' worth
        for (std::uint32_t pass = 0; pass < passes && app.field.activeCount > 0; ++pass) {
            if (const std::size_t needed = app.field.DeepReferenceNeeded()) app.field.DeepReference()->Extend(needed);
            app.field.IterateOrbisca();
        }
        TiledRender render(PointField::kSide, PointField::kSide, view, PointField::kSide);
        ASSERT_EQ(render.Tiles(), 1);
        TileRun run;
        ASSERT_TRUE(render.RunTile(0, passes, run, [](std::int64_t, std::int32_t) { return true; }));
        int differing = 0;
        for (int i = 0; i < PointField::kPoints; ++i) {
            differing += render.Field().Points().Count(i) != app.field.Points().Count(i) ? 1 : 0;
        }
        EXPECT_EQ(differing, 0) << c.name;
        EXPECT_EQ(render.Field().IsDeep(), app.field.IsDeep()) << c.name;
    }
}

}  // namespace
