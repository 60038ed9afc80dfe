// The explorer's drawing on the software device: the help line sits 20 pixels above the back
// buffer's bottom, whatever the back buffer's height; the picture and every line fit back
// buffers from 640 x 480 to 2560 x 1440.
#include "graphics/EngineFixture.h"

#include "OrbiscaApp.h"
#include "PictureLayout.h"

#include <string>

namespace {

class StatusOverlayTest : public EngineFixture {
protected:
    // The engine, with a system font of solid 8-pixel-wide cells `cellHeight` high.
    void StartWithSolidFont(int cellHeight) {
        Engine().Init();
        MakeTexture("sheet", 128, 192, [](int, int) { return 0xFFFFFFFFu; });
        kez::RefPtr<kez::Font> font = MakeFont("sheet", "cellWidth=8;cellHeight=" + std::to_string(cellHeight), "systemFont");
        kez::ResourceManager::Instance().Track(kez::RefPtr<kez::Resource>(font.get()));
    }
};

TEST_F(StatusOverlayTest, TheHelpLineFollowsTheBackBufferHeight) {
    StartWithSolidFont(12);
    OrbiscaApp app;
    app.Init(1, nullptr);
    for (const int height : {600, 500}) {
        if (height != 600) {
            win32::SetWindowPos(g_hWnd, nullptr, 0, 0, 800, height, win32::SWP_NOMOVE);
            win32::LRESULT result = 0;
            Engine().HandleWindowMessage(win32::WM_EXITSIZEMOVE, 0, 0, &result);
        }
        ASSERT_EQ(Engine().presentParams.BackBufferHeight, static_cast<unsigned>(height));
        Engine().BeginScene();
        app.Render();
        Engine().EndScene();
        auto pixels = BackBuffer();
        // The help line's glyphs are solid cells in its colour 0xFFFF8080, from (70, height - 20).
        EXPECT_EQ(Rgb(pixels.At(70, height - 20)), 0xFF8080u) << height;
        EXPECT_EQ(Rgb(pixels.At(70, height - 21)), 0u) << height;
        EXPECT_EQ(Rgb(pixels.At(70, height - 9)), 0xFF8080u) << height;
        EXPECT_EQ(Rgb(pixels.At(70, height - 8)), 0u) << height;
    }
    app.fieldTexture.reset();
}

// The picture is square, whole, clear of the three lines above it and of the message and help
// lines below it, centred, and as large as fits (in whole multiples where one is nearly as
// large); the default window keeps it at its own size at (60, 40).
TEST(PictureLayoutTest, ThePictureFitsEveryBackBuffer) {
    struct Case {
        int width, height;
    };
    const Case cases[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1920, 1080}, {1920, 1200}, {2560, 1440}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const PictureLayout layout = PictureLayout::For(c.width, c.height);
        EXPECT_GE(layout.left, 0);
        EXPECT_LE(layout.left + layout.size, c.width);
        EXPECT_GE(layout.top, 40) << "below the status, converging and probe lines";
        EXPECT_LE(layout.top + layout.size, c.height - 48) << "above the message and help lines";
        const int room = std::min(c.width - 16, c.height - 88);
        EXPECT_GE(layout.size * 8, room * 7) << "nearly as large as fits";
        if (c.width == 800) {
            EXPECT_EQ(layout.left, 60);
            EXPECT_EQ(layout.top, 40);
            EXPECT_EQ(layout.size, 512);
        } else {
            EXPECT_LE(std::abs(layout.left - (c.width - layout.size - layout.left)), 1) << "centred";
        }
        // Screen pixels map onto the picture's pixels edge to edge, and those beside it off it.
        EXPECT_EQ(layout.PixelX(layout.left), 0);
        EXPECT_EQ(layout.PixelY(layout.top), 0);
        // The last screen pixel: 512 - 512 / size of the picture's pixels in (less than 511 shrunk).
        EXPECT_EQ(layout.PixelX(layout.left + layout.size - 1), layout.size >= 512 ? 511 : 510);
        EXPECT_LT(layout.PixelX(layout.left - 1), 0);
        EXPECT_GE(layout.PixelY(layout.top + layout.size), 512);
    }
    EXPECT_EQ(PictureLayout::For(1920, 1200).size, 1024) << "a whole multiple where it is nearly as large";
    EXPECT_EQ(PictureLayout::For(0, 0).left, 60) << "an unknown back buffer: the usual place";
}

// At every size the lines stay inside the back buffer (shortened in the middle where too long)
// and off the picture; the message has its own line between the picture and the help line.
TEST_F(StatusOverlayTest, EveryLineFitsAndStaysOffThePicture) {
    StartWithSolidFont(8);
    OrbiscaApp app;
    app.Init(1, nullptr);
    // A long status line: a deep view's centre and the tags of the settings.
    ExactView deep;
    std::string error;
    ASSERT_TRUE(ExactView::FromText("-0.743643887037158704752191506114774123456789", "0.131825904205311970493132056385139",
                                    "1e-40", deep, error))
        << error;
    app.ShowView(deep);
    app.SetupFieldForView();
    app.explorerSettings.fastMode = true;
    app.ShowNotice("picture saved to pictures/orbisca-0001.png");
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{1280, 1024}, std::pair{2560, 1440}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        win32::SetWindowPos(g_hWnd, nullptr, 0, 0, width, height, win32::SWP_NOMOVE);
        win32::LRESULT result = 0;
        Engine().HandleWindowMessage(win32::WM_EXITSIZEMOVE, 0, 0, &result);
        ASSERT_EQ(Engine().presentParams.BackBufferWidth, static_cast<unsigned>(width));
        app.fieldTexture.reset();  // the picture left out: every lit pixel is text
        Engine().BeginScene();
        app.Render();
        Engine().EndScene();
        auto pixels = BackBuffer();
        const PictureLayout layout = app.Layout();
        int litRows = 0;
        for (int y = 0; y < height; ++y) {
            bool lit = false;
            for (int x = 0; x < width; ++x) {
                if ((pixels.At(x, y) & 0xFFFFFFu) == 0) continue;
                lit = true;
                EXPECT_FALSE(y >= layout.top && y < layout.top + layout.size && x >= layout.left &&
                             x < layout.left + layout.size)
                    << "text over the picture at (" << x << ", " << y << ")";
                EXPECT_LT(x, width - 4) << "text at the right edge, row " << y;
            }
            litRows += lit ? 1 : 0;
        }
        EXPECT_GE(litRows, 4 * 8) << "status, converging, message and help lines";
        EXPECT_NE(Rgb(pixels.At(70, height - 34)), 0u) << "the message line";
    }
}

}  // namespace
