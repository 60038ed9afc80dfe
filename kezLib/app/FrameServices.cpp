// Frame services: the system font, the cursor, the "RenderInfo" block and the quit key.
#include "app/FrameServices.h"

#include "app/AppGlobals.h"
#include "app/DiagnosticDisplays.h"
#include "diagnostics/Profiler.h"
#include "fonts/Font.h"
#include "graphics/KEZD3DEngine.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"

#include <cstdio>

namespace {

// Start-up and end-of-frame helpers that AppInit, AppFrameMove and AppRender call. The font and
// cursor are requested once before the application's Init; later frames draw the overlays with
// them and close the scene.
const char* const kSystemFont = "systemFont";
const char* const kCursor = "cursor";

}  // namespace

void PreloadSystemFont() { kez::ResourceManager::Instance().GetFont(kSystemFont); }

void LoadCursor(kez::KezLibApp& app) {
    app.cursor = kez::ResourceManager::Instance().GetTexture(kCursor).As<kez::Texture>();
}

void RenderInfoAndEndScene(kez::KezLibApp& app) {
    KEZ_PROFILE_SCOPE("RenderInfo");
    KEZD3DEngine& engine = TheEngine();
    // Looks only in the cache, so drawing does not request a load. Without the font the text is
    // skipped, but the cursor and the scene end still follow.
    kez::RefPtr<kez::Font> font =
        kez::ResourceManager::Instance().FindCached(kez::ResourceTypeFont, kSystemFont).As<kez::Font>();
    if (font) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2ffps", app.fps);
        engine.DrawText(*font, 5, 5, text, 0xFFFFFFFFu, 1.0f);
        for (const DisplayLine& line : DiagnosticDisplayLines(app, font->leading)) {
            engine.DrawText(*font, line.x, line.y, line.text.c_str(), line.colour, 1.0f);
        }
    }
    if (app.cursorVisible && app.cursor) {
        // Centred on the mouse; the halves round toward zero.
        engine.DrawSprite(*app.cursor, Input::mouseX - app.cursor->desc.width / 2,
                          Input::mouseY - app.cursor->desc.height / 2);
    }
    // Must be reached on every normal frame, since AppRender ends the scene itself only after a
    // quit request.
    engine.EndScene();
}

void HandleQuitKey() {
    if (!Input::IsKeyPressed(kez::key::Escape)) return;
    Input::ConsumeKey(kez::key::Escape);
    // The message is queued, so the current frame finishes first; AppWndProc then sets
    // g_quitRequested.
    win32::PostMessageA(g_hWnd, win32::WM_CLOSE, 0, 0);
}
