// The real programs, run headless on the virtual clock with input scripts: the 512 x 512 picture
// in their screenshot equals, pixel for pixel, the picture computed here from the rules and the
// shipped "rainbow"; the text lines and the diagnostic displays are drawn.
#include "support/ReferenceOrbit.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using testsupport::Kernel;
using testsupport::ReferenceField;

namespace {

constexpr int kLeft = 60, kTop = 40, kSide = 512;

struct Program {
    const char* path;
    Kernel kernel;
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.path; }

const Program kPrograms[] = {{ORBISCA_PROGRAM, Kernel::Batched}, {ORBISCA_SERIAL_PROGRAM, Kernel::Serial}};

struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB
    std::uint32_t Rgb(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu; }
};

Screenshot LoadPng(const std::string& path) {
    Screenshot shot;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) return shot;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    shot.width = argb->w;
    shot.height = argb->h;
    for (int y = 0; y < argb->h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(argb->pixels) + y * argb->pitch);
        shot.pixels.insert(shot.pixels.end(), row, row + argb->w);
    }
    SDL_FreeSurface(argb);
    return shot;
}

// The palette the explorer samples from the top row of the shipped rainbow.
std::vector<std::uint32_t> ShippedPalette() {
    Screenshot rainbow = LoadPng(std::string(SHIPPED_DATA) + "/rainbow.png");
    std::vector<std::uint32_t> palette(4096, 0);
    for (int k = 0; k < 4096; ++k) palette[static_cast<std::size_t>(k)] = rainbow.pixels[static_cast<std::size_t>(k) * rainbow.width / 4096];
    return palette;
}

// Runs the program for `frames` frames with the input script and returns its screenshot.
Screenshot RunProgram(const Program& program, int frames, const std::string& script) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("orbisca-picture-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::create_directory_symlink(SHIPPED_SYSTEM_DATA, folder / "systemData");
    fs::create_directory_symlink(SHIPPED_DATA, folder / "data");
    std::ofstream(folder / "settings.ini", std::ios::binary) << "bShowAtStartup=0\r\ndevMode=2\r\n";
    std::ofstream(folder / "input.txt") << script;
    const std::string command = "cd '" + folder.string() +
                                "' && SDL_VIDEODRIVER=offscreen KEZ_CLOCK=virtual KEZ_INPUT=input.txt "
                                "KEZ_SCREENSHOT=shot.png KEZ_FRAMES=" + std::to_string(frames) + " '" + program.path +
                                "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << program.path;
    Screenshot shot = LoadPng((folder / "shot.png").string());
    fs::remove_all(folder);
    return shot;
}

// Compares the picture area of the screenshot with the expected picture, outside `skip` (the
// cursor). Texels are opaque or fully transparent over black, so the colours must be exact.
void ExpectPicture(const Screenshot& shot, const std::vector<std::uint32_t>& picture, SDL_Rect skip = {0, 0, 0, 0}) {
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 600);
    int mismatches = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const SDL_Point screen{kLeft + x, kTop + y};
            if (SDL_PointInRect(&screen, &skip)) continue;
            const std::uint32_t texel = picture[static_cast<std::size_t>(y) * kSide + x];
            const std::uint32_t expected = (texel >> 24) == 0xFF ? texel & 0xFFFFFFu : 0u;
            if (shot.Rgb(screen.x, screen.y) != expected && ++mismatches <= 5) {
                ADD_FAILURE() << "picture pixel (" << x << "," << y << ") is " << std::hex << shot.Rgb(screen.x, screen.y)
                              << ", expected " << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Whether any pixel of the band (rows y0..y1, columns x0..x1) is lit.
bool BandLit(const Screenshot& shot, int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (shot.Rgb(x, y) != 0) return true;
        }
    }
    return false;
}

class PictureTest : public ::testing::TestWithParam<Program> {};

TEST_P(PictureTest, HomeViewAfterThreeFrames) {
    const Program& program = GetParam();
    // The mouse rests over the picture: the probe line shows; the cursor hides a 32 x 32 square.
    Screenshot shot = RunProgram(program, 3, "1 mouse move 300 250\n");
    ReferenceField field(program.kernel);
    field.Setup(-2.05, -1.3, 0.55, 1.3);
    for (int frame = 0; frame < 3; ++frame) field.Frame();
    ExpectPicture(shot, field.Picture(ShippedPalette()), SDL_Rect{300 - 16, 250 - 16, 32, 32});
    EXPECT_TRUE(BandLit(shot, 70, 400, 3, 12)) << "status line";
    EXPECT_TRUE(BandLit(shot, 70, 400, 13, 22)) << "converging line";
    EXPECT_TRUE(BandLit(shot, 70, 400, 25, 34)) << "probe line";
    EXPECT_TRUE(BandLit(shot, 70, 600, 580, 592)) << "help line";
}

TEST_P(PictureTest, APanKeepsThePointsAndStartsTheStrip) {
    const Program& program = GetParam();
    Screenshot shot = RunProgram(program, 3, "2 key down 0xCD\n3 key up 0xCD\n");
    ReferenceField field(program.kernel);
    field.Setup(-2.05, -1.3, 0.55, 1.3);
    field.Frame();
    double centreX = -0.75, centreY = 0.0, half = 1.3;
    centreX += 5 * half * 2 * (1.0 / 512.0);
    field.Shift(5, 0, centreX - half, centreY - half, centreX + half, centreY + half);
    field.Frame();
    field.Frame();
    ExpectPicture(shot, field.Picture(ShippedPalette()));
    // Rows 25 to 34 hold the probe line's glyphs, below the converging line's.
    EXPECT_FALSE(BandLit(shot, 70, 400, 25, 34)) << "no probe without the mouse over the picture";
}

TEST_P(PictureTest, ADragBoxZoomsIntoItsSquare) {
    const Program& program = GetParam();
    Screenshot shot = RunProgram(program, 6,
                          "1 mouse move 160 140\n2 mouse down 0\n3 mouse move 260 200\n4 mouse up 0\n"
                          "5 mouse move 750 580\n");
    // The box runs from image (100, 100) as a square towards (200, 160): to (200, 200).
    const double half = 1.3, left = -0.75 - half, top = 0.0 - half;
    const double x0 = (100 * 2 * half) / 512 + left, x1 = (200 * 2 * half) / 512 + left;
    const double y0 = (100 * 2 * half) / 512 + top, y1 = (200 * 2 * half) / 512 + top;
    const double centreX = (x1 + x0) * 0.5, centreY = (y1 + y0) * 0.5;
    const double halfX = (x1 - x0) * 0.5, halfY = (y1 - y0) * 0.5;
    ReferenceField field(program.kernel);
    field.Setup(centreX - halfX, centreY - halfY, centreX + halfX, centreY + halfY);
    for (int frame = 4; frame <= 6; ++frame) field.Frame();
    ExpectPicture(shot, field.Picture(ShippedPalette()));
}

TEST_P(PictureTest, F1StepsThroughTheFourDisplays) {
    const Program& program = GetParam();
    std::vector<Screenshot> shots;
    for (int mode = 0; mode <= 4; ++mode) {
        std::string script;
        for (int press = 0; press < mode; ++press) {
            script += std::to_string(1 + 2 * press) + " key down 0x3B\n" + std::to_string(2 + 2 * press) + " key up 0x3B\n";
        }
        shots.push_back(RunProgram(program, 2 * mode + 1, script));
    }
    // The displays are drawn left of and over the picture; their strip left of it tells them apart.
    auto strip = [](const Screenshot& shot) {
        std::vector<std::uint32_t> pixels;
        for (int y = 18; y < 560; ++y) {
            for (int x = 0; x < kLeft; ++x) pixels.push_back(shot.Rgb(x, y));
        }
        return pixels;
    };
    EXPECT_FALSE(BandLit(shots[0], 0, kLeft - 1, 18, 559)) << "mode 0 shows no display";
    for (int mode = 1; mode <= 4; ++mode) {
        EXPECT_TRUE(BandLit(shots[static_cast<std::size_t>(mode)], 0, kLeft - 1, 18, 559)) << "mode " << mode;
        for (int other = 1; other < mode; ++other) {
            EXPECT_NE(strip(shots[static_cast<std::size_t>(mode)]), strip(shots[static_cast<std::size_t>(other)]))
                << "modes " << other << " and " << mode;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, PictureTest, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             return info.param.kernel == Kernel::Batched ? std::string("Orbisca") : std::string("OrbiscaSerial");
                         });

}  // namespace
