// Frame services drawn on the software device: the frame-rate line at (5, 5) in the system font,
// and the software cursor centred on the mouse, drawn with or without the font and never without
// its texture.
#include "graphics/EngineFixture.h"

#include "app/FrameServices.h"
#include "app/TestApplication.h"
#include "input/Input.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFu, kRed = 0xFF0000u;

class FrameServicesTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Engine().Init();
        Input::mouseX = 200;
        Input::mouseY = 100;
    }
    // The system font with every glyph cell solid white.
    void CacheSystemFont() {
        MakeTexture("sheet", 128, 192, [](int, int) { return 0xFFFFFFFFu; });
        kez::RefPtr<kez::Font> font = MakeFont("sheet", "cellWidth=8;cellHeight=12", "systemFont");
        kez::ResourceManager::Instance().Track(kez::RefPtr<kez::Resource>(font.get()));
    }
    // A cursor of solid red, width x height.
    void GiveCursor(int width, int height) {
        app.cursor = MakeTexture("cursor", width, height, [](int, int) { return 0xFFFF0000u; });
        app.cursorVisible = true;
    }
    platform::testing::BackBufferPixels DrawFrame() {
        Engine().Clear(1.0f);
        Engine().BeginScene();
        RenderInfoAndEndScene(app);
        return BackBuffer();
    }
    TestApplication app;
};

TEST_F(FrameServicesTest, TheFrameRateLineStartsAtFiveFive) {
    CacheSystemFont();
    auto pixels = DrawFrame();
    EXPECT_EQ(Rgb(pixels.At(5, 5)), kWhite) << "the first glyph's first texel";
    EXPECT_EQ(Rgb(pixels.At(4, 5)), 0u);
    EXPECT_EQ(Rgb(pixels.At(5, 4)), 0u);
    EXPECT_EQ(Rgb(pixels.At(5, 16)), kWhite) << "one cell high";
    EXPECT_EQ(Rgb(pixels.At(5, 17)), 0u);
}

TEST_F(FrameServicesTest, TheCursorIsCentredOnTheMouseWithOrWithoutTheFont) {
    struct CursorCase {
        int width, height;
        bool font;
    };
    for (const CursorCase& cursor : {CursorCase{3, 5, false}, CursorCase{4, 4, true}}) {
        if (cursor.font) CacheSystemFont();
        GiveCursor(cursor.width, cursor.height);
        auto pixels = DrawFrame();
        // From the mouse position less half the size, rounded toward zero: an even size reaches
        // one pixel further left (and up) than right (and down).
        const int left = 200 - cursor.width / 2, top = 100 - cursor.height / 2;
        for (int y = top; y < top + cursor.height; ++y) {
            for (int x = left; x < left + cursor.width; ++x) EXPECT_EQ(Rgb(pixels.At(x, y)), kRed) << x << "," << y;
        }
        EXPECT_NE(Rgb(pixels.At(left - 1, 100)), kRed);
        EXPECT_NE(Rgb(pixels.At(left + cursor.width, 100)), kRed);
        EXPECT_NE(Rgb(pixels.At(200, top - 1)), kRed);
        EXPECT_NE(Rgb(pixels.At(200, top + cursor.height)), kRed);
    }
}

TEST_F(FrameServicesTest, WithoutItsTextureNoCursorIsDrawn) {
    app.cursorVisible = false;  // as LoadCursor leaves it when "cursor" is missing
    LoadCursor(app);
    EXPECT_FALSE(app.cursor);
    auto pixels = DrawFrame();
    for (int y = 90; y < 110; ++y) {
        for (int x = 190; x < 210; ++x) ASSERT_EQ(Rgb(pixels.At(x, y)), 0u) << x << "," << y;
    }
}

}  // namespace
