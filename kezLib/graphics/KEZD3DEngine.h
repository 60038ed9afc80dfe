// The graphics engine: the Direct3D object and device created from the settings, the frame's
// present and scene calls, resets between windowed and fullscreen, and the per-device objects
// of the 2D overlay with its three drawing operations. Depends on the platform's Direct3D
// stand-in, the console, the profiler and input (for the fullscreen toggle).
#pragma once

#include "app/SharedComPtr.h"
#include "resources/RefPtr.h"
#include "d3d9/d3d9.h"
#include "d3d9/d3dx9.h"
#include "win32/win32.h"

#include <cstdint>

namespace kez {
class Effect;
class Font;
class Texture;
}  // namespace kez

class KEZD3DEngine {
public:
    // Creates the device from the settings (after the optional settings dialog), opens the
    // console outputs, creates the overlay objects and clears. Throws on fatal failures.
    void Init();
    // Releases everything the engine holds, the device and the Direct3D object last.
    void DeInit();
    // Resets the device into fullscreen or windowed mode; `rect` (optional) is the new
    // fullscreen rectangle or window client rectangle. A lost device or a failed reset ends the
    // run through the quit flag.
    void Reset(const win32::RECT* rect, bool fullscreen);
    // Clears the render target to 0 and the depth buffer to `z`; throws on failure.
    void Clear(float z);

    // The frame's calls: present the previous frame (a failure ends the run), begin and end
    // the scene.
    void PresentFrame();
    void BeginScene();
    void EndScene();
    // Left Alt held and Return pressed: toggles fullscreen.
    void HandleFullscreenToggle();
    // WM_SIZE, WM_NCHITTEST and WM_EXITSIZEMOVE; returns true when the message was taken.
    bool HandleWindowMessage(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam,
                             win32::LRESULT* result);

    // Creates the quad buffer, the vertex declaration, the batch buffer, the font, the sprite
    // and the effect pool; the first failure is reported and thrown.
    void CreateOverlayObjects();
    // Releases the overlay objects and the effect pool.
    void ReleaseOverlayObjects();

    // Draws the source rectangle of the texture (null = all of it) onto `dest` (back-buffer
    // pixels), multiplied by `colour`.
    void DrawTexturedRect(const win32::RECT* src, const win32::RECT& dest, const kez::Texture& texture,
                          d3d9::D3DCOLOR colour);
    // Draws one line of text with its first glyph's top-left corner at (x, y).
    void DrawText(const kez::Font& font, std::int32_t x, std::int32_t y, const char* text,
                  d3d9::D3DCOLOR colour, float scale);
    // Draws the whole texture unscaled with its top-left texel at (x, y).
    void DrawSprite(const kez::Texture& texture, std::int32_t x, std::int32_t y);

    d3d9::IDirect3DDevice9* GetDevice() const { return device.get(); }
    d3d9::ID3DXEffectPool* GetEffectPool() const { return effectPool.get(); }

    win32::RECT windowRect{};
    win32::RECT fullscreenRect{};
    bool isFullscreen = false;
    kez::SharedComPtr<d3d9::IDirect3D9> direct3D;
    kez::SharedComPtr<d3d9::IDirect3DDevice9> device;
    d3d9::D3DPRESENT_PARAMETERS presentParams{};
    kez::SharedComPtr<d3d9::ID3DXEffectPool> effectPool;
    kez::RefPtr<kez::Effect> sharedEffect;  // "_sharedFX", kept for the engine's lifetime
    kez::SharedComPtr<d3d9::ID3DXFont> font;
    kez::SharedComPtr<d3d9::ID3DXSprite> sprite;
    kez::SharedComPtr<d3d9::IDirect3DVertexBuffer9> quadBuffer;
    kez::SharedComPtr<d3d9::IDirect3DVertexDeclaration9> vertexDeclaration;
    kez::SharedComPtr<d3d9::IDirect3DVertexBuffer9> batchBuffer;
    kez::SharedComPtr<d3d9::IDirect3DSurface9> backBuffer;
    kez::SharedComPtr<d3d9::IDirect3DSurface9> depthStencil;

private:
    // Sets the main window's frame style and applies it.
    void SetWindowStyle(win32::DWORD style);
};

// The drawing context handed to code that draws over the scene; it holds the engine.
class OverlayRenderer {
public:
    // Forwards to the engine's DrawText.
    void DrawText(const kez::Font& font, std::int32_t x, std::int32_t y, const char* text,
                  d3d9::D3DCOLOR colour, float scale) {
        engine.DrawText(font, x, y, text, colour, scale);
    }

    KEZD3DEngine engine;
};

// The one overlay renderer, and with it the one engine.
extern OverlayRenderer g_overlayRenderer;
inline KEZD3DEngine& TheEngine() { return g_overlayRenderer.engine; }

// Reports "$3Error:$0 <text>" and throws a std::runtime_error carrying `text`.
[[noreturn]] void ReportAndThrow(const char* text);
