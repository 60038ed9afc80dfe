// The overlay's drawing, read back from the software device's back buffer: textured
// rectangles, colour modulation and blending, text and sprites.
#include "graphics/EngineFixture.h"

#include "diagnostics/Console.h"

#include <stdexcept>

using platform::testing::Fault;

namespace {

// Draws textured rectangles, text and sprites through the engine and compares single back buffer
// pixels with values worked out from the source textures. The set-up initialises and clears the
// engine, after which an undrawn pixel reads 0, so the checks just outside a shape show where it
// ends. Where position matters, the texture is computed from the texel's coordinates, and a
// pixel's colour then tells which texel it came from. The text tests add a glyph sheet and a font
// to this set-up. Textures come first, then the drawing, then the read-back; the sprite failure
// test also arms device faults and reads the console.
class OverlayDrawingTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Engine().Init();
        Engine().Clear(1.0f);
    }
};

// Red carries the column and green the row: texel (2, 1) is 0xFF503C33. The constant blue keeps
// even texel (0, 0) apart from the black background. x must stay below 7 and y below 5, or the
// products spill into the next channel.
std::uint32_t Texel(int x, int y) { return 0xFF000000u | (static_cast<std::uint32_t>(x) * 40 << 16) | (static_cast<std::uint32_t>(y) * 60 << 8) | 0x33u; }

TEST_F(OverlayDrawingTest, AWholeTextureLandsUprightTexelForTexel) {
    auto texture = MakeTexture("texels", 4, 3, Texel);
    Engine().DrawTexturedRect(nullptr, win32::RECT{10, 20, 14, 23}, *texture, 0xFFFFFFFFu);
    // The same 4 x 3 texture on an 8 x 6 rectangle, so that a texel becomes a block of 2 x 2
    // pixels.
    Engine().DrawTexturedRect(nullptr, win32::RECT{30, 40, 38, 46}, *texture, 0xFFFFFFFFu);
    auto pixels = BackBuffer();
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(Rgb(pixels.At(10 + x, 20 + y)), Rgb(Texel(x, y))) << x << "," << y;
            // k walks the block: k % 2 is the column and k / 2 the row, so k = 3 is its lower
            // right pixel.
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(Rgb(pixels.At(30 + 2 * x + k % 2, 40 + 2 * y + k / 2)), Rgb(Texel(x, y))) << "doubled";
            }
        }
    }
    // Neighbours of both rectangles' edges. Right and bottom are exclusive: x = 14 and y = 23
    // already lie outside the first one.
    for (auto [x, y] : {std::pair{9, 20}, {14, 20}, {10, 19}, {10, 23}, {38, 40}, {30, 46}}) {
        EXPECT_EQ(Rgb(pixels.At(x, y)), 0u) << "outside at " << x << "," << y;
    }
}

TEST_F(OverlayDrawingTest, ASourceRectangleSelectsTexels) {
    auto texture = MakeTexture("texels", 4, 3, Texel);
    // Right and bottom are exclusive here too: columns 1 and 2 of rows 1 and 2, four texels for
    // four pixels.
    win32::RECT source{1, 1, 3, 3};
    Engine().DrawTexturedRect(&source, win32::RECT{0, 0, 2, 2}, *texture, 0xFFFFFFFFu);
    auto pixels = BackBuffer();
    EXPECT_EQ(Rgb(pixels.At(0, 0)), Rgb(Texel(1, 1)));
    EXPECT_EQ(Rgb(pixels.At(1, 1)), Rgb(Texel(2, 2)));
}

TEST_F(OverlayDrawingTest, ColourModulatesTheTextureAndAlphaBlendsOverTheBackground) {
    auto grey = MakeTexture("grey", 2, 2, [](int, int) { return 0xFF808080u; });
    // The colour is laid out as alpha, red, green, blue. Its blue half meets the grey half: 128 x
    // 128 / 255 = 64, the 0x40 expected below.
    Engine().DrawTexturedRect(nullptr, win32::RECT{0, 0, 2, 2}, *grey, 0xFF00FF80u);
    auto white = MakeTexture("white", 2, 2, [](int, int) { return 0xFFFFFFFFu; });
    auto halfRed = MakeTexture("halfRed", 2, 2, [](int, int) { return 0x80FF0000u; });
    Engine().DrawTexturedRect(nullptr, win32::RECT{10, 0, 12, 2}, *white, 0xFFFFFFFFu);
    // Must follow the white rectangle, which is the background it blends with. Here the alpha of
    // one half comes from the texture, in the next draw from the colour.
    Engine().DrawTexturedRect(nullptr, win32::RECT{10, 0, 12, 2}, *halfRed, 0xFFFFFFFFu);
    // A diffuse alpha of one half over black.
    Engine().DrawTexturedRect(nullptr, win32::RECT{20, 0, 22, 2}, *white, 0x80FFFFFFu);
    auto pixels = BackBuffer();

    std::uint32_t modulated = pixels.At(1, 1);  // 0x80 x (0x00, 0xFF, 0x80) / 255
    EXPECT_NEAR(Channel(modulated, 16), 0x00, 1);
    EXPECT_NEAR(Channel(modulated, 8), 0x80, 1);
    EXPECT_NEAR(Channel(modulated, 0), 0x40, 1);

    std::uint32_t blended = pixels.At(11, 1);  // red x 128/255 + white x 127/255
    EXPECT_NEAR(Channel(blended, 16), 0xFF, 3);  // blending rounds in fixed point
    EXPECT_NEAR(Channel(blended, 8), 127, 3);
    EXPECT_NEAR(Channel(blended, 0), 127, 3);

    std::uint32_t faded = pixels.At(21, 1);  // white x 128/255 over black
    EXPECT_NEAR(Channel(faded, 16), 128, 2);
}

// A glyph sheet of 8 x 12 cells whose texel (i, j) of the cell of code c is 0xFF, c, i | j << 4, 0x55.
class TextTest : public OverlayDrawingTest {
protected:
    void SetUp() override {
        OverlayDrawingTest::SetUp();
        // The returned handle is dropped; FontWith refers to the sheet by its name. The size gives
        // 16 columns of 8 and 16 rows of 12, one cell for each code from 0 to 255.
        MakeTexture("glyphs", 128, 192, [](int x, int y) {
            // Texel (72, 168) lies in column 9 of row 14, which gives 14 x 16 + 9 = 0xE9.
            std::uint32_t code = static_cast<std::uint32_t>((y / 12) * 16 + x / 8);
            // The row within the cell is at most 11 and the column at most 7, so the largest value
            // is 0xB7 and fits the green byte.
            std::uint32_t inCell = static_cast<std::uint32_t>((x % 8) | (y % 12) << 4);
            return 0xFF000000u | code << 16 | inCell << 8 | 0x55u;
        });
    }
    // Appends the given metrics to the fixed cell size. The returned reference is kept valid by
    // the member, so use it only until the next call replaces that font.
    kez::Font& FontWith(const std::string& metrics) {
        font = MakeFont("glyphs", "cellWidth=8;cellHeight=12;" + metrics);
        return *font;
    }
    // The sheet's colour without its alpha byte, to be compared with what Rgb() returns.
    static std::uint32_t GlyphTexel(int code, int i, int j) {
        return static_cast<std::uint32_t>(code) << 16 | static_cast<std::uint32_t>(i | j << 4) << 8 | 0x55u;
    }
    kez::RefPtr<kez::Font> font;
};

TEST_F(TextTest, AtScaleOneEachGlyphIsItsCellAndTheAdvanceIsWidthPlusKerning) {
    kez::Font& font = FontWith("kerning=1");
    font.charWidth['A'] = 6;
    font.charWidth[0xE9] = 3;
    Engine().DrawText(font, 40, 30, "AB", 0xFFFFFFFFu, 1.0f);
    // The literal is split because a hexadecimal escape takes every hex digit that follows:
    // "\xE9A" would be one escape. Where char is signed, this byte is negative, so the expected
    // glyph also needs it read as unsigned.
    Engine().DrawText(font, 40, 60, "\xE9" "A", 0xFFFFFFFFu, 1.0f);
    auto pixels = BackBuffer();
    for (int j = 0; j < 12; ++j) {
        // A advances by 6 + 1 = 7, less than its cell of 8, so the last column of A is covered by
        // B, which is drawn after it and starts at 47.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(Rgb(pixels.At(40 + i, 30 + j)), GlyphTexel('A', i, j)) << i << "," << j;
        for (int i = 0; i < 8; ++i) EXPECT_EQ(Rgb(pixels.At(47 + i, 30 + j)), GlyphTexel('B', i, j)) << i << "," << j;
    }
    // The first pixel to the right of B's cell, 47 + 8, and in the next line the first row below
    // A's, 30 + 12.
    EXPECT_EQ(Rgb(pixels.At(55, 30)), 0u);
    EXPECT_EQ(Rgb(pixels.At(40, 42)), 0u);
    // Code 0xE9 comes from column 9, row 14, and advances by its own width: 3 + 1.
    EXPECT_EQ(Rgb(pixels.At(40, 60)), GlyphTexel(0xE9, 0, 0));
    EXPECT_EQ(Rgb(pixels.At(43, 60)), GlyphTexel(0xE9, 3, 0));
    EXPECT_EQ(Rgb(pixels.At(44, 60)), GlyphTexel('A', 0, 0));
}

TEST_F(TextTest, AtScaleOneAndAHalfCellsGrowAndAdvancesAreTruncated) {
    kez::Font& font = FontWith("");
    font.charWidth['A'] = 7;
    Engine().DrawText(font, 10, 30, "AB", 0xFFFFFFFFu, 1.5f);
    auto pixels = BackBuffer();
    // A covers 10..21 x 30..47 (8 x 1.5 = 12, 12 x 1.5 = 18); B starts at trunc(10 + 10.5) = 20.
    EXPECT_EQ(Channel(pixels.At(10, 31), 16), 'A');
    // The last column where A shows; B covers columns 20 and 21 of its cell.
    EXPECT_EQ(Channel(pixels.At(19, 31), 16), 'A');
    EXPECT_EQ(Channel(pixels.At(20, 31), 16), 'B');
    EXPECT_EQ(Channel(pixels.At(31, 31), 16), 'B');
    EXPECT_EQ(Rgb(pixels.At(32, 31)), 0u);
    EXPECT_EQ(Channel(pixels.At(12, 47), 16), 'A');
    EXPECT_EQ(Rgb(pixels.At(12, 48)), 0u);
}

TEST_F(TextTest, ALineFeedIsJustGlyphTen) {
    kez::Font& font = FontWith("");
    font.charWidth['\n'] = 8;
    Engine().DrawText(font, 0, 0, "\nA", 0xFFFFFFFFu, 1.0f);
    auto pixels = BackBuffer();
    // Code 10 has a cell like the others, and A follows 8 pixels to the right in the same row, not
    // on a new line.
    EXPECT_EQ(Rgb(pixels.At(0, 0)), GlyphTexel('\n', 0, 0));
    EXPECT_EQ(Rgb(pixels.At(8, 0)), GlyphTexel('A', 0, 0));
}

TEST_F(OverlayDrawingTest, ASpriteCoversItsSizeFromItsPosition) {
    auto texture = MakeTexture("white", 32, 32, [](int, int) { return 0xFFFFFFFFu; });
    Engine().DrawSprite(*texture, 100, 50);
    auto pixels = BackBuffer();
    for (int y = 50; y <= 81; ++y) {
        // ASSERT ends the test at the first wrong pixel, where EXPECT could report up to 1024 of
        // them.
        for (int x = 100; x <= 131; ++x) ASSERT_EQ(Rgb(pixels.At(x, y)), 0xFFFFFFu) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{99, 60}, {132, 60}, {110, 49}, {110, 82}}) {
        EXPECT_EQ(Rgb(pixels.At(x, y)), 0u) << x << "," << y;
    }
}

// One device step made to fail, with what DrawSprite must then print, whether it throws, and
// whether the sprite still shows in the back buffer.
struct SpriteFailure {
    Fault fault;
    const char* reported;  // the last console line
    bool throws;
    bool draws;
};

TEST_F(OverlayDrawingTest, SpriteFailuresAreReportedAsTheirStepSays) {
    auto texture = MakeTexture("white", 4, 4, [](int, int) { return 0xFFFFFFFFu; });
    const std::vector<SpriteFailure> failures = {
        {Fault::SpriteBegin, "$3Error$0 ID3DXSprite::Begin failed!", false, false},
        {Fault::SpriteDraw, "$3Error$0 ID3DXSprite::Draw failed!", false, false},
        {Fault::GetLevelDesc, "$3Error:$0 \n", true, false},
        {Fault::SpriteSetTransform, "$3Error:$0 \n", true, false},
        {Fault::SpriteEnd, "$3Error:$0 \n", true, true},
    };
    for (const SpriteFailure& failure : failures) {
        // Removes the sprite of an earlier case, which would otherwise count as drawn in this one.
        Engine().Clear(1.0f);
        // Several cases expect the same text. With the marker in between, a line left by the case
        // before cannot pass for a new report.
        Console::Print("marker");
        platform::testing::InjectFault(failure.fault);
        bool threw = false;
        try {
            Engine().DrawSprite(*texture, 0, 0);
        } catch (const std::exception& error) {
            threw = true;
            EXPECT_STREQ(error.what(), "");
        }
        // Disarmed before the sprite is ended below, so that the injected failure does not reach
        // the clean-up.
        platform::testing::InjectFault(failure.fault, false);
        EXPECT_EQ(threw, failure.throws) << failure.reported;
        EXPECT_EQ(Console::GetLine(0), failure.reported);
        EXPECT_EQ(Rgb(BackBuffer().At(1, 1)) != 0, failure.draws) << failure.reported;
        // A sprite left begun by a failure ends before the next case.
        Engine().sprite->End();
    }
}

}  // namespace
