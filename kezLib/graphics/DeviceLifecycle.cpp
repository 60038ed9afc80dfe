// KEZD3DEngine: device creation, the frame's present and scene calls, resets between windowed
// and fullscreen, the window messages and the fullscreen toggle, and release.
#include "app/AppGlobals.h"
#include "diagnostics/Console.h"
#include "diagnostics/Profiler.h"
#include "effects/Effect.h"
#include "graphics/EngineSettings.h"
#include "graphics/KEZD3DEngine.h"
#include "graphics/SettingsConfirmation.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"

#include <stdexcept>

using namespace d3d9;
using win32::FAILED;
using win32::RECT;

// Runs the Direct3D 9 device from creation to release. Init needs the global window, loads the
// settings, creates the device from presentation parameters that the engine keeps, then sets its
// first states and fetches its surfaces. The Alt+Return toggle and some window messages lead to
// Reset, which updates those stored parameters and has resources and overlay objects let go before
// the device is reset and restored after it. A failed device creation throws, while a failed
// present or reset prints an error and sets g_quitRequested for the main loop.
OverlayRenderer g_overlayRenderer;

namespace {

constexpr float kFieldOfView = 0.7853982f;  // pi / 4
constexpr float kNearPlane = 0.1f;
constexpr float kFarPlane = 100.0f;


// Device loss and recovery are broadcast to every cached resource.
void NotifyDeviceLost() { kez::ResourceManager::Instance().OnLostDevice(); }
void NotifyDeviceReset() { kez::ResourceManager::Instance().OnResetDevice(); }

// Fails the start-up with an empty text when a device call fails.
void Require(win32::HRESULT result) {
    if (FAILED(result)) ReportAndThrow("");
}

UINT Width(const RECT& rect) { return static_cast<UINT>(rect.right - rect.left); }
UINT Height(const RECT& rect) { return static_cast<UINT>(rect.bottom - rect.top); }

// Names the setting a device could not be created with, and what to do, in a message box (also
// written to stderr), so that a run ended by settings.ini says why even without a log.
void ReportUnusableSetting(const std::string& setting) {
    // UnusableSetting returns an empty string when it finds no setting to blame, and then no box
    // is shown.
    if (setting.empty()) return;
    const std::string text = "The device could not be created with " + setting +
                             " from settings.ini. Correct that line, or delete settings.ini to choose "
                             "again in the settings dialog.";
    Console::Print("$3Error:$0 %s", text.c_str());
    win32::MessageBoxA(nullptr, text.c_str(), "Error!", win32::MB_OK);
}

}  // namespace

void ReportAndThrow(const char* text) {
    Console::Print("$3Error:$0 %s\n", text);
    throw std::runtime_error(text);
}

void KEZD3DEngine::SetWindowStyle(DWORD style) {
    win32::SetWindowLongA(g_hWnd, win32::GWL_STYLE, static_cast<win32::LONG>(style));
    // Windows caches the frame of a window, so a new style only takes full effect with
    // SWP_FRAMECHANGED. The other flags keep size, position and z order, which makes the zeros
    // meaningless.
    win32::SetWindowPos(g_hWnd, nullptr, 0, 0, 0, 0,
                        win32::SWP_NOSIZE | win32::SWP_NOMOVE | win32::SWP_NOZORDER | win32::SWP_FRAMECHANGED);
}

void KEZD3DEngine::Init() {
    if (g_hWnd == nullptr) throw std::runtime_error("Global HWND not valid!");
    if (!win32::GetClientRect(g_hWnd, &windowRect)) throw std::runtime_error("GetClientRect failed!");
    direct3D = kez::SharedComPtr<IDirect3D9>(Direct3DCreate9(D3D_SDK_VERSION));
    if (!direct3D) throw std::runtime_error("Direct3DCreate9 failed!");
    Console::Print("Created Direct3D");

    // The settings dialog reads its adapters and modes from direct3D, so that object must exist
    // before this call.
    LoadAndConfirmSettings();
    const EngineSettings& settings = g_engineSettings;
    fullscreenRect = RECT{0, 0, settings.width, settings.height};

    int consoleFlags = (settings.bLogScreen ? Console::ConsoleScreen : 0) |
                       (settings.bLogFile ? Console::ConsoleFile : 0);
    if (consoleFlags != 0) Console::Init(consoleFlags);

    // Fullscreen takes its size from the settings, windowed mode from the client area measured at
    // the start; the width and height of the settings play no part in a window.
    const RECT& backBufferRect = settings.bFullscreen ? fullscreenRect : windowRect;
    if (settings.bFullscreen) SetWindowStyle(win32::WS_POPUP);

    presentParams = D3DPRESENT_PARAMETERS{};
    presentParams.BackBufferWidth = Width(backBufferRect);
    presentParams.BackBufferHeight = Height(backBufferRect);
    presentParams.BackBufferFormat = D3DFMT_X8R8G8B8;
    // Direct3D treats a count of 0 as one back buffer.
    presentParams.BackBufferCount = 0;
    presentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    presentParams.MultiSampleQuality = 0;
    presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParams.hDeviceWindow = nullptr;
    presentParams.Windowed = settings.bFullscreen ? win32::FALSE : win32::TRUE;
    presentParams.EnableAutoDepthStencil = win32::TRUE;
    presentParams.AutoDepthStencilFormat = D3DFMT_D16;
    // Direct3D refuses to lock the back buffer unless it was created with this flag.
    presentParams.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    presentParams.FullScreen_RefreshRateInHz = 0;
    presentParams.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    isFullscreen = settings.bFullscreen;

    IDirect3DDevice9* created = nullptr;
    // Without D3DCREATE_FPU_PRESERVE, Direct3D 9 may switch the calling thread's x87 unit to
    // single precision, which would change the results of double arithmetic in the rest of the
    // program.
    if (FAILED(direct3D->CreateDevice(static_cast<UINT>(settings.devOrdinal),
                                      static_cast<D3DDEVTYPE>(settings.devMode), g_hWnd,
                                      static_cast<DWORD>(settings.vpMode) | D3DCREATE_FPU_PRESERVE,
                                      &presentParams, &created))) {
        // Must come before ReportAndThrow, which does not return. The adapter count is the upper
        // bound for devOrdinal.
        ReportUnusableSetting(UnusableSetting(settings, direct3D->GetAdapterCount()));
        ReportAndThrow("IDirect3D9->CreateDevice failed!");
    }
    device = kez::SharedComPtr<IDirect3DDevice9>(created);

    CreateOverlayObjects();
    Require(device->SetRenderState(D3DRS_LIGHTING, win32::FALSE));
    Require(device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu));
    D3DXMATRIX projection;
    // The field of view is vertical, 45 degrees. The aspect ratio comes from the back buffer in
    // use, so 800 by 600 gives about 1.33.
    D3DXMatrixPerspectiveFovLH(&projection, kFieldOfView,
                               static_cast<float>(presentParams.BackBufferWidth) /
                                   static_cast<float>(presentParams.BackBufferHeight),
                               kNearPlane, kFarPlane);
    Require(device->SetTransform(D3DTS_PROJECTION, &projection));
    sharedEffect = kez::ResourceManager::Instance().GetEffect("_sharedFX");

    IDirect3DSurface9* surface = nullptr;
    // A failure here or for the depth surface below is only printed, so Init can succeed with
    // backBuffer or depthStencil left null.
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface))) {
        Console::Print("$3Error: $0Could not get the back buffer of D3DDevice.");
    } else {
        backBuffer = kez::SharedComPtr<IDirect3DSurface9>(surface);
    }
    surface = nullptr;
    if (FAILED(device->GetDepthStencilSurface(&surface))) {
        Console::Print("$3Error: $0Could not get the depth/stencil of D3DDevice.");
    } else {
        depthStencil = kez::SharedComPtr<IDirect3DSurface9>(surface);
    }
    // 1.0 is the far end of the depth range, so that whatever is drawn first lies in front of it.
    Clear(1.0f);
}

void KEZD3DEngine::Clear(float z) {
    if (FAILED(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, z, 0))) ReportAndThrow("");
}

void KEZD3DEngine::Reset(const RECT* rect, bool fullscreen) {
    if (!device) return;
    // Only a device that is still lost stops here. One that reports D3DERR_DEVICENOTRESET goes on,
    // because that is the state in which a reset can bring it back.
    if (device->TestCooperativeLevel() == D3DERR_DEVICELOST) {
        Console::Print("$3Error in KEZD3DEngine::Reset: $0TestCooperativeLevel() says device is lost.");
        g_quitRequested = true;
        return;
    }
    if (fullscreen) {
        // A null rectangle keeps the stored one, which Init sets from the settings' width and
        // height.
        if (rect != nullptr) fullscreenRect = *rect;
        // Saves the outer rectangle in screen coordinates before the style changes, so that
        // leaving fullscreen can put the window back where it was.
        win32::GetWindowRect(g_hWnd, &windowRect);
        SetWindowStyle(win32::WS_POPUP);
    } else if (rect != nullptr) {
        windowRect = *rect;
    }
    if (isFullscreen && !fullscreen) {
        win32::SetWindowLongA(g_hWnd, win32::GWL_STYLE, static_cast<win32::LONG>(win32::WS_OVERLAPPEDWINDOW));
        // Uses the outer rectangle to restore the window, frame included. The next call replaces
        // it with the client area, because that is what the back buffer has to match.
        win32::SetWindowPos(g_hWnd, nullptr, windowRect.left, windowRect.top, Width(windowRect),
                            Height(windowRect), win32::SWP_FRAMECHANGED);
        win32::GetClientRect(g_hWnd, &windowRect);
    }
    isFullscreen = fullscreen;
    // Direct3D 9 fails a reset while resources in its default pool are still alive, so cached
    // resources and overlay objects must let go of theirs before device->Reset.
    NotifyDeviceLost();
    ReleaseOverlayObjects();

    // The back buffer keeps the format it was created with.
    const RECT& backBufferRect = isFullscreen ? fullscreenRect : windowRect;
    presentParams.Windowed = isFullscreen ? win32::FALSE : win32::TRUE;
    presentParams.BackBufferWidth = Width(backBufferRect);
    presentParams.BackBufferHeight = Height(backBufferRect);
    presentParams.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (FAILED(device->Reset(&presentParams))) {
        Console::Print("$3Error in KEZD3DEngine::Reset: $0LPDIRECT3DDEVICE9->Reset() failed!");
        g_quitRequested = true;
        // Leaves with the overlay objects released and the resources not notified of a reset; the
        // run is expected to end.
        return;
    }
    // Restores in the reverse order of the release: the overlay objects first, then the cached
    // resources.
    CreateOverlayObjects();
    NotifyDeviceReset();
    // The styles set on a mode change lack WS_VISIBLE, so the window has to be shown again.
    win32::ShowWindow(g_hWnd, win32::SW_SHOW);
}

void KEZD3DEngine::DeInit() {
    // Objects that depend on the device go first, then the device, and last the Direct3D object
    // that created it. The shared effect is let go before the effect pool.
    sharedEffect.reset();
    backBuffer.reset();
    depthStencil.reset();
    font.reset();
    sprite.reset();
    quadBuffer.reset();
    vertexDeclaration.reset();
    batchBuffer.reset();
    effectPool.reset();
    device.reset();
    direct3D.reset();
}

void KEZD3DEngine::PresentFrame() {
    KEZ_PROFILE_SCOPE("Present");
    if (!device) return;
    // Every failure counts, a lost device included, so losing the device ends the run at the next
    // present.
    if (FAILED(device->Present(nullptr, nullptr, nullptr, nullptr))) {
        Console::Print("$3Error$0 ID3DDevice9::Present failed!");
        g_quitRequested = true;
    }
}

void KEZD3DEngine::BeginScene() {
    if (device) device->BeginScene();
}

void KEZD3DEngine::EndScene() {
    if (device) device->EndScene();
}

void KEZD3DEngine::HandleFullscreenToggle() {
    if (Input::IsKeyDown(kez::key::LeftAlt) && Input::IsKeyPressed(kez::key::Return)) {
        // Return is consumed before the reset and again after it, so that a press recorded while
        // the window changes does not toggle the mode back.
        Input::ConsumeKey(kez::key::Return);
        Reset(nullptr, !isFullscreen);
        Input::ConsumeKey(kez::key::Return);
    }
}

bool KEZD3DEngine::HandleWindowMessage(win32::UINT message, win32::WPARAM wParam, win32::LPARAM,
                                       win32::LRESULT* result) {
    switch (message) {
        case win32::WM_SIZE:
            // Maximizing a window is taken as a switch to fullscreen, at the stored fullscreen
            // size.
            if (wParam == win32::SIZE_MAXIMIZED && !isFullscreen) Reset(nullptr, true);
            *result = 0;
            return true;
        case win32::WM_NCHITTEST:
            if (!isFullscreen) return false;
            *result = win32::HTCLIENT;
            return true;
        case win32::WM_EXITSIZEMOVE: {
            RECT client{};
            win32::GetClientRect(g_hWnd, &client);
            // This message also ends a plain move. Comparing with the back buffer keeps a window
            // that was moved but is still 800 by 600 from causing a costly reset.
            if (Width(client) != presentParams.BackBufferWidth || Height(client) != presentParams.BackBufferHeight) {
                Reset(&client, false);
            }
            *result = 0;
            return true;
        }
        default:
            return false;
    }
}
