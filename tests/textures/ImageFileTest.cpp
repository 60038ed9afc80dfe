// The framework's own image format and the pixel formats: layouts, conversions, and damaged files.
#include "graphics/EngineFixture.h"

#include "diagnostics/Console.h"
#include "support/ImageFiles.h"
#include "textures/PixelFormat.h"

#include <stdexcept>

using namespace kez;
using testsupport::OwnImage;
using testsupport::Word;
using testsupport::WriteBytes;

namespace {

class ImageFileTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Engine().Init();
    }
    // Loads `bytes` as an own-format file and returns its texels, row by row.
    std::vector<std::uint32_t> Load(const std::string& bytes, RefPtr<Texture>* keep = nullptr) {
        WriteBytes("image.kezimg", bytes);
        // The counter gives each load a name of its own. The manager returns the cached texture
        // for a name it already knows, so with a fixed name a second call would get the first
        // file's texels.
        RefPtr<Texture> texture = ResourceManager::Instance().LoadTexture("image.kezimg", "image" + std::to_string(++loads)).As<Texture>();
        TextureLock view = texture->BeginDraw();
        std::vector<std::uint32_t> texels;
        for (int y = 0; y < view.height; ++y) {
            for (int x = 0; x < view.width; ++x) texels.push_back(view.GetPixel(x, y));
        }
        texture->EndDraw();
        if (keep != nullptr) *keep = texture;
        return texels;
    }
    int loads = 0;
};

// A palette of ARGB8888 entries 0xFF0000nn for index nn.
std::string Palette(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += Word(0xFF000000u | static_cast<std::uint32_t>(i));
    return bytes;
}

TEST_F(ImageFileTest, FourBitPalettizedPixelsRunAcrossRowEnds) {
    // 3 x 2 in 3 bytes: (0,0)=1 (1,0)=2 | (2,0)=3 (0,1)=4 | (1,1)=5 (2,1)=6.
    RefPtr<Texture> texture;
    // The low half of a byte is the earlier pixel, so 0x21 gives 1 and then 2. Rows are not padded
    // to whole bytes: 0x43 holds the last pixel of row 0 and the first of row 1.
    auto texels = Load(OwnImage("kez3", 3, 2, 4, Palettized, ARGB8888, 16, Palette(16), "\x21\x43\x65"), &texture);
    EXPECT_EQ(texels, (std::vector<std::uint32_t>{0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006}));
    EXPECT_EQ(texture->desc.pixelFormat, Palettized) << "the file's own format is kept";
    EXPECT_EQ(texture->desc.paletteCount, 16);
    // 16 entries of 4 bytes each.
    EXPECT_EQ(texture->palette.size(), 64u);
    EXPECT_EQ(texture->desc.mipLevels, 1);
    // 3 x 1 in 2 bytes: the high half of the second byte carries no pixel.
    EXPECT_EQ(Load(OwnImage("kez4", 3, 1, 4, Palettized, ARGB8888, 16, Palette(16), "\x21\xF3")),
              (std::vector<std::uint32_t>{0xFF000001, 0xFF000002, 0xFF000003}));
    // One byte a pixel with other index sizes; an index without an entry reads 0.
    EXPECT_EQ(Load(OwnImage("kez3", 2, 1, 8, Palettized, ARGB8888, 4, Palette(4), "\x03\x09")),
              (std::vector<std::uint32_t>{0xFF000003, 0}));
}

// Channels narrower than eight bits are shifted up and their low bits stay zero, so white in a 565
// file reads F8, FC, F8 and not FF. In the ABGR4444 case the bytes 34 12 form 0x1234: 1 becomes
// alpha 0x10, 2 blue 0x20, 3 green 0x30 and 4 red 0x40.
TEST_F(ImageFileTest, PixelsConvertWithoutBitReplication) {
    struct Case {
        int format;
        std::string bytes;
        std::uint32_t texel;
    };
    const std::vector<Case> cases = {
        {ABGR0565, "\xFF\xFF", 0xFFF8FCF8},
        {ABGR1555, "\xFF\x7F", 0x00F8F8F8},
        {ABGR4444, "\x34\x12", 0x10403020},
        {ARGB8888, "\x44\x33\x22\x11", 0x11223344},
        {ABGR8888, "\x11\x22\x33\x44", 0x44112233},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(OwnImage("kez3", 1, 1, 0, c.format, 0, 0, "", c.bytes)), std::vector<std::uint32_t>{c.texel})
            << "format " << c.format;
    }
    // The way back drops the low bits and puts red lowest: 0x22 gives 4, 0x33 gives 12 and 0x44
    // gives 8, together 0x4184.
    EXPECT_EQ(convertpixelformat(0x11223344, ARGB8888, ABGR0565, nullptr, 0), (0x22u >> 3) | (0x33u >> 2) << 5 | (0x44u >> 3) << 11);
    // An alpha of 0x80 is enough to set the single alpha bit.
    EXPECT_EQ(convertpixelformat(0x80FFFFFF, ARGB8888, ABGR1555, nullptr, 0), 0xFFFFu);
    EXPECT_EQ(convertpixelformat(0x10203040, ARGB8888, ABGR4444, nullptr, 0), 0x1432u);
    // Neither side of this pair is ARGB8888, and it is refused with an exception.
    EXPECT_THROW(convertpixelformat(1, ABGR0565, ABGR1555, nullptr, 0), std::runtime_error);
}

TEST_F(ImageFileTest, BadFilesAreRefusedBeforeAnythingIsAllocated) {
    struct Case {
        std::string bytes;
        std::string report;  // the last console line
        std::string thrown;
    };
    // The large numbers aim at size arithmetic. 100000 x 100000 pixels of 4 bytes are
    // 40,000,000,000 bytes, more than 32 bits hold, and 0x40000000 palette entries of 4 bytes are
    // exactly 2^32, which would wrap to 0 and look as if it fitted. The R32F file has no pixel
    // bytes at all, yet the error is about its format, so the format is checked before the length.
    const std::vector<Case> cases = {
        {OwnImage("kez5", 1, 1, 0, ARGB8888, 0, 0, "", Word(1)), "File \"image.kezimg\" has invalid format!",
         "Texture load failed!"},
        {"kez3", "File \"image.kezimg\" has invalid format!", "Texture load failed!"},
        {OwnImage("kez3", 100000, 100000, 0, ARGB8888, 0, 0, "", Word(1)),
         "$3Error:$0 File \"image.kezimg\" is damaged: its pixels run past its end!", "Texture load failed!"},
        {OwnImage("kez3", 1, 1, 8, Palettized, ARGB8888, 0x40000000, Palette(2), "\x00"),
         "$3Error:$0 File \"image.kezimg\" is damaged: its palette runs past its end!", "Texture load failed!"},
        {OwnImage("kez3", 4000, 4000, 0, R32F, 0, 0, "", ""), "--", "\"Unhandled pixel format in convertpixelformat!\""},
        {OwnImage("kez3", 1, 1, 8, Palettized, ABGR0565, 1, std::string(2, '\0'), std::string(1, '\0')), "--",
         "\"Unhandled pixel format in convertpixelformat!\""},
    };
    for (const Case& c : cases) {
        // A known last line: where the expected report is "--", the load must throw without
        // printing anything.
        Console::Print("--");
        try {
            Load(c.bytes);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "loaded: " << c.report;
        } catch (const std::exception& error) {
            EXPECT_EQ(error.what(), c.thrown) << c.report;
        }
        EXPECT_EQ(Console::GetLine(0), c.report);
    }
    // Checked once after all the cases: none of the refused files may have left an entry behind.
    EXPECT_EQ(ResourceManager::Instance().Cache().size(), 0u);
}

TEST_F(ImageFileTest, NoPaletteBytesWhenTheCountIsNotPositive) {
    RefPtr<Texture> texture;
    // A count of -3 is taken as no palette, even though a palette format is given: the texel is
    // still read correctly and the stored palette stays empty.
    EXPECT_EQ(Load(OwnImage("kez3", 1, 1, 0, ARGB8888, ARGB8888, -3, "", Word(0x01020304)), &texture),
              std::vector<std::uint32_t>{0x01020304});
    EXPECT_TRUE(texture->palette.empty());
}

TEST_F(ImageFileTest, TheOwnFormatIsChosenByTheWholePathCaseSensitively) {
    // The name ends in .png, but the lower-case mark inside it is enough to choose the own format.
    WriteBytes("a.kezimg.png", OwnImage("kez3", 1, 1, 0, ARGB8888, 0, 0, "", Word(0xFFABCDEF)));
    EXPECT_TRUE(ResourceManager::Instance().LoadTexture("a.kezimg.png", "own"));
    // The same bytes as above, so the upper-case name alone makes the difference. The other loader
    // gets the file and the result is null, not an exception.
    WriteBytes("b.KEZIMG", OwnImage("kez3", 1, 1, 0, ARGB8888, 0, 0, "", Word(0xFFABCDEF)));
    EXPECT_FALSE(ResourceManager::Instance().LoadTexture("b.KEZIMG", "d3dx")) << "D3DX does not know the format";
}

TEST(PixelFormatTest, SizesAndDirect3DFormats) {
    // Indexed by format number: 1, 3 and 5 take two bytes, 7 and 8 take four, and the others
    // report 0.
    const std::vector<int> sizes = {0, 2, 0, 2, 0, 2, 0, 4, 4, 0, 0, 0};
    for (int format = 0; format < 12; ++format) EXPECT_EQ(BytesPerPixel(format), sizes[format]) << format;
    EXPECT_EQ(BytesPerPixel(-1), 0);
    EXPECT_EQ(ToD3DFormat(ARGB8888), d3d9::D3DFMT_A8R8G8B8);
    // The Direct3D format has the same channel widths but red and blue swapped, which is why a
    // console line goes with it.
    EXPECT_EQ(ToD3DFormat(ABGR0565), d3d9::D3DFMT_R5G6B5);
    EXPECT_EQ(Console::GetLine(0), "$3Error$0: DirectX doesn't support ABGR0565, returning ARGB0565 instead.");
    EXPECT_EQ(ToD3DFormat(9), d3d9::D3DFMT_UNKNOWN);
    EXPECT_EQ(Console::GetLine(0), "$3Error$0: Unknown texture format 9");
    EXPECT_EQ(ToD3DFormat(Palettized), d3d9::D3DFMT_UNKNOWN);
    EXPECT_EQ(Console::GetLine(0), "$3Error$0: Palettized formats not currently supported on DX-side.");
    EXPECT_EQ(static_cast<int>(ToD3DFormat(R32F)), 114);
}

}  // namespace
