// The export: the tiling changes no pixel in any colouring, and a 512 x 512 export has the escape
// counts of the explorer's field after as many passes.
#include "OrbiscaApp.h"
#include "export/ExportPicture.h"
#include "export/PngFile.h"
#include "export/TiledRender.h"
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

ExplorerOptions RenderOptions(const std::string& file, int width, int height, std::uint32_t passes) {
    ExplorerOptions options;
    options.render = true;
    options.renderWidth = width;
    options.renderHeight = height;
    options.renderFile = file;
    options.passes = passes;
    options.view = std::make_unique<ExactView>(-0.7453, 0.1127, 0.01);
    return options;
}

TEST(ExportTest, TheTilingChangesNoPixelInAnyColouring) {
    testsupport::TempDirectory directory;
    ::mkdir("data", 0755);
    {
        // A palette of 64 colours, written as the palette generator writes them.
        PngFile palette;
        std::vector<std::uint32_t> row;
        for (std::uint32_t k = 0; k < 64; ++k) row.push_back(0xFF000000u | k * 4 << 16 | (255 - k * 4) << 8 | (k * 37 & 255));
        ASSERT_TRUE(palette.Start("data/rainbow.png", 64, 1, {}));
        ASSERT_TRUE(palette.AddRow(row.data()));
        ASSERT_TRUE(palette.Finish());
    }
    for (const char* colouring : {"range", "smooth", "histogram"}) {
        std::ofstream("orbisca.ini") << "colouring=" << colouring << "\r\n";
        const std::string whole = std::string(colouring) + "-whole.png", tiled = std::string(colouring) + "-tiled.png";
        ASSERT_EQ(RunExport(RenderOptions(whole, 600, 400, 300), 512), 0) << colouring;
        ASSERT_EQ(RunExport(RenderOptions(tiled, 600, 400, 300), 96), 0) << colouring;
        int width = 0, height = 0, tiledWidth = 0, tiledHeight = 0;
        const std::vector<std::uint32_t> a = Pixels(whole, width, height), b = Pixels(tiled, tiledWidth, tiledHeight);
        ASSERT_EQ(width, 600);
        ASSERT_EQ(height, 400);
        ASSERT_EQ(tiledWidth, 600);
        ASSERT_EQ(tiledHeight, 400);
        EXPECT_TRUE(a == b) << colouring;
        EXPECT_GT(std::set<std::uint32_t>(a.begin(), a.end()).size(), 20u) << colouring << ": a picture, not a flat field";
        const std::string bytes = testsupport::ReadFile(whole);
        EXPECT_NE(bytes.find(std::string("Orbisca.colouring") + '\0' + colouring), std::string::npos);
        const std::string iterations = std::to_string(300 * PointStorage::kStepsPerPass);
        EXPECT_NE(bytes.find(std::string("Orbisca.iterations") + '\0' + iterations), std::string::npos);
    }
    // The file is never replaced.
    EXPECT_EQ(RunExport(RenderOptions("range-whole.png", 600, 400, 300), 512), 1);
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
        TiledRender render(PointField::kSide, PointField::kSide, view, passes, PointField::kSide);
        ASSERT_EQ(render.Tiles(), 1);
        ASSERT_TRUE(render.RunTile(0, [](std::int64_t, std::int32_t) { return true; }));
        int differing = 0;
        for (int i = 0; i < PointField::kPoints; ++i) {
            differing += render.Field().Points().Count(i) != app.field.Points().Count(i) ? 1 : 0;
        }
        EXPECT_EQ(differing, 0) << c.name;
        EXPECT_EQ(render.Field().IsDeep(), app.field.IsDeep()) << c.name;
    }
}

}  // namespace
