// The help overlay (H): every key and mouse action of the explorer, over the picture.
#include "OrbiscaApp.h"

#include "fonts/Font.h"
#include "graphics/KEZD3DEngine.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <exception>

// Draws the help text over the picture as a dark panel with shadowed lines on top. The lines come
// from one fixed list, whose length also sets the panel's height, so a line added there needs no
// change in the drawing. The panel's small texture is made at the first draw and kept in helpShade
// for later ones; where it cannot be made, the text is drawn without it.
const std::vector<std::string>& OrbiscaApp::HelpLines() {
    // Built once, at the first call, so the returned reference stays valid for later frames.
    static const std::vector<std::string> lines = {
        "Keys and mouse (H hides this)",
        "",
        "Arrows        pan (computed points are kept)",
        "Q / A         zoom in / out, 15 % a frame",
        "Mouse wheel   zoom in / out about the point under the cursor",
        "Left drag     zoom into the square box",
        "Right click   zoom out (cancels a drag)",
        "R             back to the home view",
        "Backspace     back to the view before",
        "Shift+Backspace or Ctrl+Y   forward again",
        "L             note the location in locations.txt",
        "S             save the picture in pictures/",
        "T             fast mode on / off",
        "V             zoom preview on / off",
        "C             next colouring: range, smooth, histogram",
        "P             next palette",
        "F             next formula: mandelbrot, burning-ship, multibrot3",
        "J             Julia set of the c under the mouse / back to its plane",
        "F1            profiler, console and resource displays",
        "Alt+Enter     fullscreen / window",
        "Escape        quit",
        "",
        "Iterations: the steps every point still in play has taken",
        "Converging: the points not yet escaped (still iterating or",
        "            found inside), and their share of the picture",
    };
    return lines;
}

void OrbiscaApp::DrawHelp(KEZD3DEngine& engine, const kez::Font& font) {
    // Over the picture's top-left part, wherever the picture is.
    const PictureLayout layout = Layout();
    // The text starts 16 pixels inside the picture's corner; the panel reaches 8 pixels further
    // out on the left and at the top.
    const std::int32_t kLeft = layout.left + 16, kTop = layout.top + 16;
    constexpr std::int32_t kLineHeight = 14;
    constexpr std::uint32_t kShadow = 0xFF000000u, kText = 0xFFFFFFFFu, kShade = 0xC0FFFFFFu;
    // A black texture, drawn three-quarters opaque under the lines; made when first needed.
    if (!helpShade) {
        // Covers the filling as well as the creation: a failure in either ends in the catch, which
        // empties helpShade, so the next draw tries again.
        try {
            const kez::TextureDesc desc{1, 8, 8, 0, 8, 0, 0, kez::TextureType2D};
            helpShade = kez::ResourceManager::Instance().CreateTexture("orbiscaHelpShade", desc).As<kez::Texture>();
            kez::TextureLock view = helpShade->BeginDraw();
            for (std::int32_t y = 0; y < view.height; ++y) {
                // The texels are fully opaque; the panel's transparency comes from kShade when it
                // is drawn, whose alpha 0xC0 is 192 of 255, about 0.75.
                for (std::int32_t x = 0; x < view.width; ++x) view.SetPixel(x, y, 0xFF000000u);
            }
            helpShade->EndDraw();
        } catch (const std::exception&) {
            helpShade.reset();  // the lines are drawn with their shadows alone
        }
    }
    // 25 lines of 14 pixels make 350, and the panel is 12 pixels taller.
    const std::int32_t height = static_cast<std::int32_t>(HelpLines().size()) * kLineHeight;
    if (helpShade) {
        // At least 400 pixels are kept to the right of the text's start; a picture 512 wide gives
        // the larger edge, layout.left + 504 against layout.left + 416.
        const win32::RECT panel{kLeft - 8, kTop - 8, std::max(layout.left + layout.size - 8, kLeft + 400), kTop + height + 4};
        engine.DrawTexturedRect(nullptr, panel, *helpShade, kShade);
    }
    std::int32_t y = kTop;
    for (const std::string& line : HelpLines()) {
        // The shadow goes first, one pixel right and down, so that the white text lies over it.
        engine.DrawText(font, kLeft + 1, y + 1, line.c_str(), kShadow, 1.0f);
        engine.DrawText(font, kLeft, y, line.c_str(), kText, 1.0f);
        y += kLineHeight;
    }
}
