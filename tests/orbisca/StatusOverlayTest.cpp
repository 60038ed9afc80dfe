// The explorer's drawing on the software device: the help line sits 20 pixels above the back
// buffer's bottom, whatever the back buffer's height.
#include "graphics/EngineFixture.h"

#include "OrbiscaApp.h"

namespace {

class StatusOverlayTest : public EngineFixture {};

TEST_F(StatusOverlayTest, TheHelpLineFollowsTheBackBufferHeight) {
    Engine().Init();
    MakeTexture("sheet", 128, 192, [](int, int) { return 0xFFFFFFFFu; });
    kez::RefPtr<kez::Font> font = MakeFont("sheet", "cellWidth=8;cellHeight=12", "systemFont");
    kez::ResourceManager::Instance().Track(kez::RefPtr<kez::Resource>(font.get()));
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

}  // namespace
