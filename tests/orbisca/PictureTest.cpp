// The picture: palette sampling, the mapping of escape counts to palette entries, the cleared
// picture, the frame, the clipped zoom box, and the probe line's bounds.
#include "OrbiscaApp.h"
#include "PaletteImage.h"
#include "export/ExportPicture.h"
#include "export/PngFile.h"
#include "diagnostics/Console.h"
#include "graphics/EngineFixture.h"
#include "input/Input.h"
#include "support/ImageFiles.h"
#include "support/TempDirectory.h"
#include "testing/platform_testing.h"

#include <gtest/gtest.h>
#include <png.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <complex>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

using namespace kez;

namespace {

class PictureTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Engine().Init();
        // No key or button held over from another test: frames navigate by them.
        std::memset(Input::keys, 0, sizeof Input::keys);
        for (int b = 0; b < 3; ++b) Input::mouseButtons[b] = Input::prevMouseButtons[b] = 0;
    }
    // The explorer with a palette sampled from a `width` x 1 rainbow whose pixel x is 0xFF000000 | x.
    void StartWithRainbow(int width) {
        std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(x);
        testsupport::WriteBytes("data/rainbow.bmp", testsupport::Bmp(width, 1, row));
        ResourceManager::Instance().AddDirectory("data");
        app.Init(1, nullptr);
    }
    std::uint32_t PixelAt(int x, int y) {
        TextureLock view = app.fieldTexture->BeginDraw();
        std::uint32_t value = view.GetPixel(x, y);
        app.fieldTexture->EndDraw();
        return value;
    }
    OrbiscaApp app;
};

TEST_F(PictureTest, ThePaletteStretchesANarrowRainbowAndSamplesAWideOne) {
    StartWithRainbow(2);
    EXPECT_EQ(app.palette[0], 0xFF000000u);
    EXPECT_EQ(app.palette[2047], 0xFF000000u);
    EXPECT_EQ(app.palette[2048], 0xFF000001u);
    EXPECT_EQ(app.palette[4095], 0xFF000001u);
    ResourceManager::Instance().ReleaseAll();
    ResourceManager::Instance().ClearIndex();
    StartWithRainbow(8192);
    EXPECT_EQ(app.palette[1], 0xFF000002u);
    EXPECT_EQ(app.palette[4095], 0xFF000000u | 8190u);
}

TEST_F(PictureTest, WithoutARainbowThePaletteIsBlackAndTheRunGoesOn) {
    app.Init(1, nullptr);
    EXPECT_EQ(Console::GetLine(1), "$3Error:$0 The palette texture \"rainbow\" was not found; the picture stays black.");
    EXPECT_EQ(app.palette[100], 0u);
    EXPECT_TRUE(app.fieldTexture);
}

TEST_F(PictureTest, SmallestAndLargestCountsTakeTheEndsOfThePalette) {
    EXPECT_EQ(OrbiscaApp::PaletteIndex(5, 5, 9), 0u);
    EXPECT_EQ(OrbiscaApp::PaletteIndex(9, 5, 9), 4095u);
    EXPECT_EQ(OrbiscaApp::PaletteIndex(7, 5, 9), 2048u);
    EXPECT_EQ(OrbiscaApp::PaletteIndex(0x7FFFFFFF, 1, 0x7FFFFFFF), 4095u) << "no overflow";
    EXPECT_EQ(OrbiscaApp::PaletteIndex(0x40000000, 0, 0x7FFFFFFF), 2048u);

    StartWithRainbow(4096);
    for (int i = 0; i < PointField::kPoints; ++i) app.field.MutablePoints().SetCount(i, 0);
    app.field.MutablePoints().SetCount(1 * 512 + 1, PointField::kEscaped | 3);
    app.field.MutablePoints().SetCount(1 * 512 + 2, PointField::kEscaped | 11);
    app.DrawOrbisca(*app.fieldTexture);
    EXPECT_EQ(PixelAt(1, 1), app.palette[0]);
    EXPECT_EQ(PixelAt(2, 1), app.palette[4095]);
    EXPECT_EQ(PixelAt(3, 1), 0xFF000000u) << "still iterating";
    EXPECT_EQ(app.field.minEscape, 3u);
    EXPECT_EQ(app.field.maxEscape, 11u);
}

TEST_F(PictureTest, FewerThanTwoCountsLeaveAClearedPictureInsideTheFrame) {
    StartWithRainbow(4);
    app.DrawOrbisca(*app.fieldTexture);  // nothing has escaped
    EXPECT_EQ(PixelAt(100, 100), 0u);
    app.field.SetupField(2.0, 2.0, 3.0, 3.0);
    app.field.IterateOrbisca();  // everything escapes with count 1
    app.DrawOrbisca(*app.fieldTexture);
    EXPECT_EQ(PixelAt(100, 100), 0u);
    for (int k : {0, 200, 511}) {
        EXPECT_EQ(PixelAt(k, 0), 0xFFFFFFFFu);
        EXPECT_EQ(PixelAt(k, 511), 0xFFFFFFFFu);
        EXPECT_EQ(PixelAt(0, k), 0xFFFFFFFFu);
        EXPECT_EQ(PixelAt(511, k), 0xFFFFFFFFu);
    }
    EXPECT_EQ(PixelAt(1, 1), 0u);
}

TEST_F(PictureTest, TheZoomBoxIsClippedAndLosesSidesOutsideThePicture) {
    StartWithRainbow(4);
    const std::uint32_t box = 0xFF8080FFu;
    app.dragging = true;
    app.boxX0 = 100, app.boxY0 = 200, app.boxX1 = 700, app.boxY1 = -30;  // right and top sides outside
    app.DrawOrbisca(*app.fieldTexture);
    EXPECT_EQ(PixelAt(100, 100), box) << "left side, clipped at the top";
    EXPECT_EQ(PixelAt(100, 1), box);
    EXPECT_EQ(PixelAt(300, 200), box) << "bottom side, clipped at the right";
    EXPECT_EQ(PixelAt(510, 200), box);
    EXPECT_EQ(PixelAt(511, 200), box);
    EXPECT_EQ(PixelAt(99, 150), 0u);
    EXPECT_EQ(PixelAt(101, 150), 0u);
    app.dragging = false;
    app.DrawOrbisca(*app.fieldTexture);
    EXPECT_EQ(PixelAt(100, 100), 0u) << "no box once the drag is over";
}

TEST_F(PictureTest, TheProbeShowsOnlyOverThePicture) {
    StartWithRainbow(4);
    const std::string topLeft = app.ProbeLine(60, 40);
    char expected[128];
    std::snprintf(expected, sizeof expected, "c=(%g,%g) -> z=", -2.05, -1.3);
    EXPECT_EQ(topLeft.rfind(expected, 0), 0u) << topLeft;
    for (auto [x, y] : {std::pair{59, 100}, {100, 39}, {572, 100}, {100, 552}}) {
        EXPECT_EQ(app.ProbeLine(x, y), "") << x << "," << y;
    }
    EXPECT_NE(app.ProbeLine(571, 551), "");
}

// A frame recolours the picture only when a point's escape state or the zoom box changed: a
// pixel that the picture never holds (alpha 0x12) shows whether it was redrawn.
// A frame is drawn again only where it would show something new: points escaped (the picture
// was drawn again) or a line changed other than by the passes counting on (the iteration count,
// the probed point's z), which alone asks for a frame every two seconds.
TEST_F(PictureTest, AFrameIsAskedForOnlyWhereSomethingShownChanged) {
    constexpr std::uint64_t kSecond = 10000000;
    std::uint64_t now = 5 * kSecond;
    platform::testing::SetVirtualCounter(now);
    StartWithRainbow(4);
    auto render = [this] {
        Engine().BeginScene();
        app.Render();
        Engine().EndScene();
    };
    app.field.SetupField(2.0, 2.0, 3.0, 3.0);  // every point escapes in the first pass
    app.FrameMove(0.0f);
    EXPECT_TRUE(app.FrameChanged()) << "the picture was drawn";
    render();
    EXPECT_FALSE(app.FrameChanged());
    app.FrameMove(0.0f);
    EXPECT_FALSE(app.FrameChanged()) << "nothing left to iterate";
    app.showHelp = true;
    now += kSecond / 10;  // the lines are looked at ten times a second
    platform::testing::SetVirtualCounter(now);
    EXPECT_TRUE(app.FrameChanged()) << "the help overlay";
    render();
    app.showHelp = false;

    // Inside the main cardioid every point settles; the passes then only count on.
    app.ShowView(ExactView(-0.2, 0.0, 0.05));
    app.SetupFieldForView();
    for (int frame = 0; frame < 100 && app.field.activeCount > 0; ++frame) app.FrameMove(0.0f);
    ASSERT_EQ(app.field.activeCount, 0);
    ASSERT_GT(app.field.convergingCount, 0);
    render();
    const std::int64_t iterations = app.field.iterationCount;
    now += kSecond * 3 / 2;
    platform::testing::SetVirtualCounter(now);
    app.FrameMove(0.0f);
    ASSERT_GT(app.field.iterationCount, iterations);
    EXPECT_FALSE(app.FrameChanged()) << "1.5 seconds after the last frame drawn";
    now += kSecond / 2;
    platform::testing::SetVirtualCounter(now);
    EXPECT_TRUE(app.FrameChanged()) << "two seconds after it";
}

// With the zoom preview on, 120 frames of held Q from the seahorse valley at 1.5 (the virtual
// clock: 100 passes a frame) leave a picture: no more black than the final view has
// once settled, plus 5 % of the square (without it all but the frame is black). S saves the
// counts' picture alone: the borrowed colours are black there.
TEST_F(PictureTest, TheZoomPreviewKeepsAPictureWhileQIsHeld) {
    StartWithRainbow(4096);
    for (std::uint32_t& entry : app.palette) entry |= 0x010101u;  // black only where nothing is drawn
    auto blackPixels = [this] {
        TextureLock view = app.fieldTexture->BeginDraw();
        int black = 0;
        for (int y = 0; y < PointField::kSide; ++y) {
            for (int x = 0; x < PointField::kSide; ++x) black += (view.GetPixel(x, y) & 0xFFFFFFu) == 0 ? 1 : 0;
        }
        app.fieldTexture->EndDraw();
        return black;
    };
    auto heldQ = [&] {
        platform::testing::SetVirtualCounter(1000);
        app.explorerSettings.zoomPreview = true;
        app.ShowView(ExactView(-0.743643887037158704752191506114774, 0.131825904205311970493132056385139, 1.5));
        app.SetupFieldForView();
        app.FrameMove(0.0f);
        Input::keys[kez::key::Q] = 2;
        for (int frame = 0; frame < 120; ++frame) app.FrameMove(0.0f);
        Input::keys[kez::key::Q] = 0;
        return blackPixels();
    };
    const int withPreview = heldQ();
    const ExactView last = app.CurrentView();
    {
        testsupport::TempDirectory directory;
        const std::string saved = app.SavePicture();
        ASSERT_FALSE(saved.empty());
        SDL_Surface* loaded = IMG_Load(saved.c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        int undecided = 0, blackSaved = 0;
        const std::uint32_t* counts = app.field.Points().Counts();
        for (int i = 0; i < PointField::kPoints; ++i) {
            undecided += !(counts[i] & PointField::kEscaped) && !app.field.IsSettled(i) ? 1 : 0;
            const std::uint32_t pixel = static_cast<const std::uint32_t*>(image->pixels)[(i / 512) * (image->pitch / 4) + i % 512];
            blackSaved += (pixel & 0xFFFFFFu) == 0 ? 1 : 0;
        }
        SDL_FreeSurface(image);
        EXPECT_GT(undecided, PointField::kPoints / 20) << "points the preview drew";
        EXPECT_GE(blackSaved, undecided - 4 * 511) << "saved black, as computed (the frame aside)";
        app.FrameMove(0.0f);
        EXPECT_LE(blackPixels(), withPreview + undecided / 100) << "shown with the preview again";
    }
    // The same view, settled: passes until no point is left or 6,000 steps have run.
    OrbiscaApp settled;
    settled.Init(1, nullptr);
    settled.palette = app.palette;
    settled.ShowView(last);
    settled.SetupFieldForView();
    for (int pass = 0; pass < 6000 / PointStorage::kStepsPerPass && settled.field.activeCount > 0; ++pass) {
        settled.field.IterateOrbisca();
    }
    settled.DrawOrbisca(*settled.fieldTexture);
    int settledBlack = 0;
    {
        TextureLock view = settled.fieldTexture->BeginDraw();
        for (int y = 0; y < PointField::kSide; ++y) {
            for (int x = 0; x < PointField::kSide; ++x) settledBlack += (view.GetPixel(x, y) & 0xFFFFFFu) == 0 ? 1 : 0;
        }
        settled.fieldTexture->EndDraw();
    }
    settled.fieldTexture.reset();
    EXPECT_LE(withPreview, settledBlack + PointField::kPoints / 20) << "settled " << settledBlack;
}

// Zoomed out to twice the size, the old picture fills the middle of the new one: its white frame
// lines are no part of it, and never show as a square among the undecided points.
TEST(ZoomPreviewTest, TheOldPicturesFrameIsNotCarriedIntoTheNewView) {
    constexpr std::uint32_t kInside = 0xFF336699u, kFrame = 0xFFFFFFFFu, kOutside = 0xFF000000u;
    std::vector<std::uint32_t> pixels(PointField::kPoints, kInside);
    TextureLock shown;
    shown.pixels = reinterpret_cast<std::uint8_t*>(pixels.data());
    shown.width = shown.height = PointField::kSide;
    shown.pitch = PointField::kSide * 4;
    for (int k = 0; k < PointField::kSide; ++k) {
        for (const auto& [x, y] : {std::pair{k, 0}, {k, PointField::kSide - 1}, {0, k}, {PointField::kSide - 1, k}}) {
            shown.SetPixel(x, y, kFrame);
        }
    }
    ZoomPreview preview;
    preview.Start(shown, ExactView(0.25, -0.5, 1.0), ExactView(0.25, -0.5, 2.0));
    int inside = 0;
    for (int y = 0; y < PointField::kSide; ++y) {
        for (int x = 0; x < PointField::kSide; ++x) {
            const std::uint32_t colour = preview.At(x, y);
            ASSERT_TRUE(colour == kInside || colour == kOutside) << std::hex << colour << " at " << std::dec << x << "," << y;
            inside += colour == kInside ? 1 : 0;
        }
    }
    EXPECT_EQ(inside, PointField::kPoints / 4) << "the old picture covers the middle quarter";
}

TEST_F(PictureTest, AFrameInWhichNothingChangedLeavesThePictureAlone) {
    const std::uint32_t marker = 0x12345678u;
    auto mark = [this, marker] {
        TextureLock view = app.fieldTexture->BeginDraw();
        view.SetPixel(200, 200, marker);
        app.fieldTexture->EndDraw();
    };
    StartWithRainbow(4);
    app.FrameMove(0.0f);  // the home view: points escape in the first passes
    mark();
    app.FrameMove(0.0f);
    EXPECT_NE(PixelAt(200, 200), marker) << "points escaped in this frame";

    app.field.SetupField(2.0, 2.0, 3.0, 3.0);  // every point escapes in the first pass
    app.FrameMove(0.0f);
    mark();
    app.FrameMove(0.0f);
    app.FrameMove(0.0f);
    EXPECT_EQ(PixelAt(200, 200), marker) << "a finished field is not redrawn";

    app.dragging = true;
    app.boxX0 = 10, app.boxY0 = 10, app.boxX1 = 20, app.boxY1 = 20;
    EXPECT_FALSE(app.PictureIsCurrent()) << "a zoom box appeared";
    app.DrawOrbisca(*app.fieldTexture);
    app.boxX1 = 30;
    EXPECT_FALSE(app.PictureIsCurrent()) << "the zoom box grew";
    app.DrawOrbisca(*app.fieldTexture);
    EXPECT_TRUE(app.PictureIsCurrent());
    app.dragging = false;
    EXPECT_FALSE(app.PictureIsCurrent()) << "the zoom box went";
    app.DrawOrbisca(*app.fieldTexture);
    app.field.MutablePoints().SetCount(5, 0);
    EXPECT_FALSE(app.PictureIsCurrent()) << "points were changed by hand";
}

// The batched kernel's z starts at c, so a point that escaped after n passes has taken 6n + 1
// steps; the serial kernel's has taken n.
double Steps(std::uint32_t passes) { return PointStorage::kStepsPerPass == 6 ? 6.0 * passes + 1 : passes; }

// Smooth colouring: the continuous count steps + 1 - log2(ln |z|) for a z beyond the colouring
// radius, 32 palette entries a step, the palette run forwards and back; overflowed orbits take
// their steps; points still iterating stay black. With the fixture palette, entry k is the colour
// 0xFF000000 | k.
TEST_F(PictureTest, SmoothColouringFollowsTheContinuousCountOnAFixedScale) {
    StartWithRainbow(4096);
    app.colouring = ColouringMode::kSmooth;
    PointStorage& points = app.field.MutablePoints();
    for (int i = 0; i < PointField::kPoints; ++i) points.SetCount(i, 0);
    struct Case {
        int x;
        std::uint32_t passes;
        double zRe;
    };
    const double lnFourLog2 = std::log2(std::log(0x1p20));  // |z| = 2^20, past the colouring radius
    const Case cases[] = {{10, 3, 0x1p20}, {11, 30, 0x1p20}, {12, 2, INFINITY}};
    for (const Case& c : cases) {
        points.SetCount(10 * 512 + c.x, PointField::kEscaped | c.passes);
        points.SetZ(10 * 512 + c.x, c.zRe, 0.0);
    }
    app.field.RelistPoints();
    app.DrawOrbisca(*app.fieldTexture);
    auto expected = [](double count) {
        const auto position = static_cast<std::uint32_t>(std::fmod(count * 32, 8192.0));
        return 0xFF000000u | (position < 4096 ? position : 8191 - position);
    };
    EXPECT_EQ(PixelAt(10, 10), expected(Steps(3) + 1 - lnFourLog2));
    EXPECT_EQ(PixelAt(11, 10), expected(Steps(30) + 1 - lnFourLog2)) << "past the palette's end it runs back";
    EXPECT_EQ(PixelAt(12, 10), expected(Steps(2))) << "an overflowed orbit";
    EXPECT_EQ(PixelAt(13, 10), 0xFF000000u) << "still iterating";
    // Another point escaping later changes no colour: the scale is fixed.
    app.field.MutablePoints().SetCount(20 * 512 + 20, PointField::kEscaped | 5000);
    app.field.RelistPoints();
    app.DrawOrbisca(*app.fieldTexture);
    EXPECT_EQ(PixelAt(10, 10), expected(Steps(3) + 1 - lnFourLog2));
}

// The continuous count carries the orbit on to the colouring radius: where a step only raises
// z to the formula's power (c = 0) that changes nothing, and across the parameters where the
// escape count steps by one the count is continuous (no rings, far out or near the set). At the
// escape radius itself it jumped by up to 0.4 of a step there, a dozen palette entries.
TEST(SmoothCountTest, IsContinuousWhereTheEscapeCountSteps) {
    const double start = PointStorage::kZStartsAtC ? 1 : 0;
    const double steps3 = 3.0 * PointStorage::kStepsPerPass + start;
    EXPECT_NEAR(SmoothCount(3, 4.0, 0.0, 0.0, 0.0, Formula::kMandelbrot), steps3 + 1 - std::log2(std::log(4.0)), 1e-12);
    EXPECT_NEAR(SmoothCount(3, 0.0, -4.0, 0.0, 0.0, Formula::kMultibrot3), steps3 + 1 - std::log(std::log(4.0)) / std::log(3.0),
                1e-12);

    // A parameter plane's escape as the kernel sees it: passes of its steps from its start, until
    // |z|^2 >= 4 at a pass's end.
    struct Escape {
        std::uint32_t passes;
        double smooth;
    };
    auto escape = [](std::complex<double> c) {
        std::complex<double> z = PointStorage::kZStartsAtC ? c : 0.0;
        std::uint32_t passes = 0;
        while (std::norm(z) < 4.0 && passes < 100000) {
            for (int step = 0; step < PointStorage::kStepsPerPass; ++step) z = z * z + c;
            passes += 1;
        }
        return Escape{passes, SmoothCount(passes, z.real(), z.imag(), c.real(), c.imag(), Formula::kMandelbrot)};
    };
    const std::complex<double> segments[][2] = {
        {{-0.75, 0.2}, {-0.75, 1.5}}, {{0.3, 0.0}, {0.6, 0.0}}, {{0.0, 1.1}, {0.0, 3.0}}, {{-1.9, 0.05}, {-1.9, 0.6}}, {{-3.0, 20.0}, {40.0, 50.0}}};
    int boundaries = 0;
    for (const auto& segment : segments) {
        constexpr int kSamples = 400;
        for (int k = 0; k < kSamples; ++k) {
            std::complex<double> a = segment[0] + (segment[1] - segment[0]) * (double(k) / kSamples);
            std::complex<double> b = segment[0] + (segment[1] - segment[0]) * (double(k + 1) / kSamples);
            const std::uint32_t passesA = escape(a).passes;
            if (escape(b).passes == passesA) continue;
            for (int halving = 0; halving < 60; ++halving) {
                const std::complex<double> middle = (a + b) * 0.5;
                (escape(middle).passes == passesA ? a : b) = middle;
            }
            boundaries += 1;
            EXPECT_NEAR(escape(a).smooth, escape(b).smooth, 1e-6) << "where the count steps by c = " << a;
        }
    }
    EXPECT_GE(boundaries, 4);
}

// Histogram colouring: a point that escaped after n passes takes the entry at the share of
// escaped points with at most n passes (of 4095), whatever the counts' spread.
TEST_F(PictureTest, HistogramColouringSpreadsThePaletteByTheShareOfPoints) {
    StartWithRainbow(4096);
    app.colouring = ColouringMode::kHistogram;
    PointStorage& points = app.field.MutablePoints();
    for (int i = 0; i < PointField::kPoints; ++i) points.SetCount(i, 0);
    for (int k = 0; k < 16; ++k) {
        const std::uint32_t passes = k < 4 ? 2 : k < 8 ? 5 : 1000000;  // 4, 4 and 8 points
        points.SetCount(5 * 512 + 20 + k, PointField::kEscaped | passes);
    }
    app.field.RelistPoints();
    app.DrawOrbisca(*app.fieldTexture);
    EXPECT_EQ(PixelAt(20, 5), 0xFF000000u | 1023u) << "4 of 16 escaped after at most 2 passes";
    EXPECT_EQ(PixelAt(24, 5), 0xFF000000u | 2047u) << "8 of 16 after at most 5";
    EXPECT_EQ(PixelAt(35, 5), 0xFF000000u | 4095u) << "all after at most 1,000,000";
    EXPECT_EQ(PixelAt(36, 5), 0xFF000000u) << "still iterating";
}

// C steps through the colouring modes and P through the palettes; the status line names the
// ones that are not the first, "orbisca.ini" keeps them, and the next start uses them.
TEST_F(PictureTest, CAndPChooseColouringAndPaletteAndTheNextStartKeepsThem) {
    std::vector<std::uint32_t> row(8, 0xFF0000FFu);
    testsupport::WriteBytes("data/palette-b.bmp", testsupport::Bmp(8, 1, row));
    std::fill(row.begin(), row.end(), 0xFF00FF00u);
    testsupport::WriteBytes("data/palette-a.bmp", testsupport::Bmp(8, 1, row));
    StartWithRainbow(4);
    EXPECT_EQ(OrbiscaApp::PaletteNames(), (std::vector<std::string>{"rainbow", "palette-a", "palette-b"}));
    const std::string home = "Center: (-0.75,0) Zoom: 1x Iterations: 0";
    auto press = [this](int code) {
        Input::keys[code] = 1;
        app.Navigate();
        Input::keys[code] = 0;
    };
    press(kez::key::C);
    EXPECT_EQ(app.StatusLine(), home + "  [smooth colouring]");
    press(kez::key::C);
    EXPECT_EQ(app.StatusLine(), home + "  [histogram colouring]");
    press(kez::key::P);
    EXPECT_EQ(app.StatusLine(), home + "  [histogram colouring]  [palette-a]");
    EXPECT_EQ(app.palette[0], 0xFF00FF00u);
    EXPECT_EQ(testsupport::ReadFile("orbisca.ini"), "fastMode=0\r\ncolouring=histogram\r\npalette=palette-a\r\n");

    OrbiscaApp next;
    next.Init(1, nullptr);
    EXPECT_EQ(next.colouring, ColouringMode::kHistogram);
    EXPECT_EQ(next.palette[0], 0xFF00FF00u);
    press(kez::key::C);  // the first app is still the one navigated
    EXPECT_EQ(app.StatusLine(), home + "  [palette-a]");
    press(kez::key::P);
    press(kez::key::P);
    EXPECT_EQ(app.StatusLine(), home) << "back to the first mode and to rainbow";
    EXPECT_EQ(app.palette[0], 0xFF000000u);

    // A palette that is gone, or a mode that does not exist, falls back to the first.
    testsupport::WriteBytes("orbisca.ini", "palette=palette-gone\r\ncolouring=plasma\r\n");
    next.Init(1, nullptr);
    EXPECT_EQ(next.colouring, ColouringMode::kRange);
    EXPECT_EQ(next.explorerSettings.palette, "rainbow");
    EXPECT_EQ(next.palette[0], 0xFF000000u);
}

// The text chunks of a PNG file, keyword to text.
std::map<std::string, std::string> PngText(const std::string& bytes) {
    std::map<std::string, std::string> text;
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
        const std::uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        const std::string type = bytes.substr(at + 4, 4), body = bytes.substr(at + 8, length);
        if (type == "tEXt") text[body.substr(0, body.find('\0'))] = body.substr(body.find('\0') + 1);
        at += 12 + length;
    }
    return text;
}

// S saves the picture as shown: the PNG's pixels are the picture's, its text chunks hold the
// view; a second save takes the next number and leaves the first picture alone.
TEST_F(PictureTest, SSavesThePictureWithTheViewInItsTextChunks) {
    StartWithRainbow(4096);
    app.colouring = ColouringMode::kSmooth;
    app.FrameMove(0.0f);
    Input::keys[kez::key::S] = 1;
    app.Navigate();
    Input::keys[kez::key::S] = 0;
    const std::string first = testsupport::ReadFile("pictures/orbisca-0001.png");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(app.SavePicture(), "pictures/orbisca-0002.png");
    EXPECT_EQ(testsupport::ReadFile("pictures/orbisca-0001.png"), first) << "never overwritten";
    EXPECT_EQ(Console::GetLine(0), "Picture saved to pictures/orbisca-0002.png.");

    SDL_Surface* loaded = IMG_Load("pictures/orbisca-0001.png");
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(image->w, 512);
    ASSERT_EQ(image->h, 512);
    int differing = 0;
    TextureLock picture = app.fieldTexture->BeginDraw();
    for (int y = 0; y < 512; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(image->pixels) + y * image->pitch);
        for (int x = 0; x < 512; ++x) differing += (row[x] & 0xFFFFFFu) != (picture.GetPixel(x, y) & 0xFFFFFFu);
    }
    app.fieldTexture->EndDraw();
    SDL_FreeSurface(image);
    EXPECT_EQ(differing, 0);

    const std::map<std::string, std::string> text = PngText(first);
    EXPECT_EQ(text.at("Orbisca.centre"), "-0.75 0");
    EXPECT_EQ(text.at("Orbisca.halfExtent"), "1.3") << "as many digits as the double needs";
    EXPECT_EQ(text.at("Orbisca.iterations"), std::to_string(app.field.iterationCount));
    EXPECT_EQ(text.at("Orbisca.kernel"), PointStorage::kStepsPerPass == 6 ? "batched" : "serial");
    EXPECT_EQ(text.at("Orbisca.colouring"), "smooth");
    EXPECT_EQ(text.at("Orbisca.palette"), "rainbow");
}

// Names that are taken in any form (a picture, a dangling link, a folder) move S on to the next
// free number; the link is never followed and nothing temporary stays behind.
TEST_F(PictureTest, SPassesOverEveryTakenNameAndFollowsNoLink) {
    StartWithRainbow(4);
    ASSERT_EQ(::mkdir("pictures", 0755), 0);
    ASSERT_EQ(::symlink("gone/target.png", "pictures/orbisca-0001.png"), 0);
    ASSERT_EQ(::symlink("../outside.png", "pictures/orbisca-0002.png"), 0);
    ASSERT_EQ(::mkdir("pictures/orbisca-0003.png", 0755), 0);
    testsupport::WriteBytes("pictures/orbisca-0004.png.part", "a file of the user's");
    EXPECT_EQ(app.SavePicture(), "pictures/orbisca-0004.png");
    EXPECT_NE(::access("outside.png", F_OK), 0) << "the link was followed";
    EXPECT_EQ(testsupport::ReadFile("pictures/orbisca-0004.png.part"), "a file of the user's");
    EXPECT_EQ(testsupport::ReadFile("pictures/orbisca-0004.png").substr(1, 3), "PNG");
    DIR* folder = ::opendir("pictures");
    int entries = 0;
    while (const dirent* entry = ::readdir(folder)) entries += entry->d_name[0] != '.' ? 1 : 0;
    ::closedir(folder);
    EXPECT_EQ(entries, 5) << "no temporary file left";
}

// A palette that cannot be read, named in orbisca.ini or reached with P, is reported and passed
// over; the run goes on with "rainbow".
TEST_F(PictureTest, ADamagedPaletteIsReportedAndPassedOver) {
    const std::string png = testsupport::ReadFile(std::string(SHIPPED_DATA) + "/palette-fire.png");
    ASSERT_GT(png.size(), 100u);
    testsupport::WriteBytes("data/palette-broken.png", png.substr(0, png.size() / 2));
    std::vector<std::uint32_t> row(8, 0xFF00FF00u);
    testsupport::WriteBytes("data/palette-good.bmp", testsupport::Bmp(8, 1, row));
    testsupport::WriteBytes("orbisca.ini", "palette=palette-broken\r\n");
    StartWithRainbow(4);
    EXPECT_EQ(app.explorerSettings.palette, "rainbow");
    EXPECT_EQ(app.palette[4095], 0xFF000003u) << "rainbow's colours";
    // Whether one of the console's last lines holds both texts.
    auto said = [](const std::string& text, const std::string& more) {
        for (int k = 0; k < 8; ++k) {
            const std::string line = Console::GetLine(k);
            if (line.find(text) != std::string::npos && line.find(more) != std::string::npos) return true;
        }
        return false;
    };
    EXPECT_TRUE(said("\"palette-broken\" cannot be read", "\"rainbow\" is used"));
    // P from rainbow: palette-broken is passed over for palette-good; then back to rainbow.
    Input::keys[kez::key::P] = 1;
    app.Navigate();
    Input::keys[kez::key::P] = 0;
    EXPECT_EQ(app.explorerSettings.palette, "palette-good");
    EXPECT_EQ(app.palette[0], 0xFF00FF00u);
    EXPECT_TRUE(said("\"palette-broken\" cannot be read", "passed over"));
    app.NextPalette();
    EXPECT_EQ(app.explorerSettings.palette, "rainbow");
}

// An export of the explorer's 512 x 512 view after as many passes is the explorer's picture,
// pixel for pixel inside the explorer's white frame, in every colouring mode and palette.
TEST_F(PictureTest, AnExportOfTheViewIsTheExplorersPicture) {
    ::mkdir("data", 0755);
    for (const char* name : {"rainbow", "palette-test"}) {
        std::vector<std::uint32_t> row;
        for (std::uint32_t k = 0; k < 300; ++k) {
            row.push_back(name[0] == 'r' ? 0xFF000000u | k * 0x010203u : 0xFF000000u | (k * 7919u & 0xFFFFFFu));
        }
        PngFile png;
        ASSERT_TRUE(png.Start(std::string("data/") + name + ".png", 300, 1, {}));
        ASSERT_TRUE(png.AddRow(row.data()));
        ASSERT_TRUE(png.Finish());
    }
    ResourceManager::Instance().AddDirectory("data");
    app.Init(1, nullptr);
    const ExactView view(-0.7453, 0.1127, 0.01);
    app.ShowView(view);
    app.SetupFieldForView();
    const std::uint32_t passes = 200;
    for (std::uint32_t pass = 0; pass < passes; ++pass) app.field.IterateOrbisca();
    for (const char* palette : {"rainbow", "palette-test"}) {
        for (const ColouringMode mode : kColouringModes) {
            const std::string name = std::string(ColouringName(mode)) + "-" + palette;
            app.colouring = mode;
            app.explorerSettings.palette = palette;
            app.BuildPalette();
            app.DrawOrbisca(*app.fieldTexture);
            testsupport::WriteBytes("orbisca.ini", std::string("colouring=") + ColouringName(mode) + "\r\npalette=" + palette + "\r\n");
            ExplorerOptions options;
            options.render = true;
            options.renderWidth = options.renderHeight = PointField::kSide;
            options.renderFile = name + ".png";
            options.passes = passes;
            options.view = std::make_unique<ExactView>(view);
            ASSERT_EQ(RunExport(options), 0) << name;
            SDL_Surface* loaded = IMG_Load(options.renderFile.c_str());
            ASSERT_NE(loaded, nullptr) << IMG_GetError();
            SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
            int differing = 0;
            std::set<std::uint32_t> colours;
            TextureLock picture = app.fieldTexture->BeginDraw();
            for (int y = 1; y < 511; ++y) {
                const auto* pixels = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(image->pixels) + y * image->pitch);
                for (int x = 1; x < 511; ++x) {
                    differing += (pixels[x] & 0xFFFFFFu) != (picture.GetPixel(x, y) & 0xFFFFFFu);
                    colours.insert(pixels[x] & 0xFFFFFFu);
                }
            }
            app.fieldTexture->EndDraw();
            SDL_FreeSurface(image);
            EXPECT_EQ(differing, 0) << name;
            EXPECT_GT(colours.size(), 20u) << name;
        }
    }
}

// A palette image in each form a PNG file takes: the top row's pixels are those written, for the
// explorer's texture and for the export's reader alike.
struct PngForm {
    const char* name;
    int colourType, bitDepth, interlace, filter;
};

// The colour of pixel x of the fixtures' top row (8 bits a channel; grey where the form is).
std::uint32_t FixtureColour(int x, bool grey) {
    const std::uint32_t g = static_cast<std::uint32_t>(x * 53 % 256);
    return grey ? 0xFF000000u | g * 0x010101u
                : 0xFF000000u | static_cast<std::uint32_t>(x * 7 % 256) << 16 | static_cast<std::uint32_t>(x * 29 % 256) << 8 | g;
}

void WritePngForm(const std::string& path, const PngForm& form, int width, int height) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, form.bitDepth, form.colourType, form.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const bool grey = form.colourType == PNG_COLOR_TYPE_GRAY;
    std::vector<png_color> entries;
    if (form.colourType == PNG_COLOR_TYPE_PALETTE) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = FixtureColour(x, false);
            entries.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
        }
        png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, form.filter);
    png_write_info(png, info);
    const int channels = grey || form.colourType == PNG_COLOR_TYPE_PALETTE ? 1 : 3;
    const int bytes = form.bitDepth / 8;
    std::vector<png_byte> row(static_cast<std::size_t>(width * channels * bytes));
    std::vector<png_bytep> rows;
    std::vector<std::vector<png_byte>> image;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = FixtureColour((x + y * 5) % width, grey);  // rows below differ
            const std::uint32_t samples[3] = {c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF};
            for (int k = 0; k < channels; ++k) {
                const std::uint32_t sample = form.colourType == PNG_COLOR_TYPE_PALETTE ? static_cast<std::uint32_t>((x + y * 5) % width)
                                             : grey                                   ? samples[2]
                                                                                      : samples[k];
                for (int b = 0; b < bytes; ++b) row[static_cast<std::size_t>((x * channels + k) * bytes + b)] = static_cast<png_byte>(sample);
            }
        }
        image.push_back(row);
    }
    for (auto& stored : image) rows.push_back(stored.data());
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

TEST_F(PictureTest, PalettesInEveryPngFormReadAlikeForTheExplorerAndTheExport) {
    const PngForm forms[] = {
        {"palette-filter0", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, PNG_FILTER_NONE},
        {"palette-filter1", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, PNG_FILTER_SUB},
        {"palette-filter2", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, PNG_FILTER_UP},
        {"palette-filter3", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, PNG_FILTER_AVG},
        {"palette-filter4", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, PNG_FILTER_PAETH},
        {"palette-16bit", PNG_COLOR_TYPE_RGB, 16, PNG_INTERLACE_NONE, PNG_FILTER_PAETH},
        {"palette-indexed", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE, PNG_FILTER_NONE},
        {"palette-grey", PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE, PNG_FILTER_SUB},
        {"palette-interlaced", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_ADAM7, PNG_FILTER_AVG},
    };
    constexpr int kWidth = 37;
    ASSERT_EQ(::mkdir("data", 0755), 0);
    ASSERT_EQ(::mkdir("data/more", 0755), 0);
    for (const PngForm& form : forms) WritePngForm(std::string("data/more/") + form.name + ".png", form, kWidth, 9);
    StartWithRainbow(4);
    for (const PngForm& form : forms) {
        app.explorerSettings.palette = form.name;
        app.BuildPalette();
        ASSERT_EQ(app.explorerSettings.palette, form.name) << "the explorer could not read it";
        std::vector<std::uint32_t> exported(OrbiscaApp::kPaletteSize);
        std::string why;
        ASSERT_TRUE(ReadPaletteImage(std::string("data/more/") + form.name + ".png", exported.data(),
                                     OrbiscaApp::kPaletteSize, why))
            << form.name << ": " << why;
        for (int k = 0; k < OrbiscaApp::kPaletteSize; k += 97) {
            const std::uint32_t expected = FixtureColour(k * kWidth / OrbiscaApp::kPaletteSize, form.colourType == PNG_COLOR_TYPE_GRAY);
            EXPECT_EQ(app.palette[static_cast<std::size_t>(k)], expected) << form.name << " entry " << k;
            EXPECT_EQ(exported[static_cast<std::size_t>(k)], expected) << form.name << " entry " << k;
        }
    }
}

// The export finds a palette where the explorer does (any folder under "data", any image format)
// and falls back to "rainbow", with the explorer's words, where it cannot read it.
TEST_F(PictureTest, TheExportFindsAndRefusesPalettesAsTheExplorerDoes) {
    ::mkdir("data", 0755);
    ::mkdir("data/more", 0755);
    std::vector<std::uint32_t> row(8, 0xFF00FF00u);
    testsupport::WriteBytes("data/more/palette-deep.bmp", testsupport::Bmp(8, 1, row));
    StartWithRainbow(4);
    for (const char* palette : {"palette-deep", "palette-gone"}) {
        testsupport::WriteBytes("orbisca.ini", std::string("palette=") + palette + "\r\n");
        ExplorerOptions options;
        options.render = true;
        options.renderWidth = options.renderHeight = 64;
        options.renderFile = std::string(palette) + ".png";
        options.passes = 50;
        options.view = std::make_unique<ExactView>(-0.7453, 0.1127, 0.01);
        testing::internal::CaptureStderr();
        ASSERT_EQ(RunExport(options), 0) << palette;
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string text = testsupport::ReadFile(options.renderFile);
        const bool found = std::string(palette) == "palette-deep";
        EXPECT_NE(text.find(std::string("Orbisca.palette") + '\0' + (found ? "palette-deep" : "rainbow")), std::string::npos)
            << palette;
        EXPECT_EQ(said.find("The palette texture \"palette-gone\" was not found; \"rainbow\" is used.") != std::string::npos,
                  !found)
            << said;
    }
}

TEST_F(PictureTest, ASaveThatCannotBeWrittenSaysWhyAndLeavesNothing) {
    StartWithRainbow(4);
    testsupport::WriteBytes("pictures", "a file where the folder should be");
    EXPECT_EQ(app.SavePicture(), "");
    EXPECT_EQ(Console::GetLine(0), "$3Error:$0 The picture could not be saved in pictures (Not a directory).");
    EXPECT_EQ(testsupport::ReadFile("pictures"), "a file where the folder should be");
    EXPECT_EQ(app.CurrentNotice(), "the picture could not be saved");
}

}  // namespace
