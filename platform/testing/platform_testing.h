// Test controls of the platform layer: fault injection for every call whose failure the framework
// handles, a record of the message boxes shown, the virtual counter, and a reset between cases.
// Used only by tests; the framework never includes it.
#pragma once

#include "win32/win32.h"

#include <cstdint>
#include <string>
#include <vector>

namespace d3d9 {
class IDirect3DDevice9;
}

namespace platform::testing {

// Calls that can be made to fail.
enum class Fault {
    RegisterClass,       // RegisterClassA returns 0
    CreateWindow,        // CreateWindowExA returns null
    AllocConsole,        // AllocConsole returns FALSE
    GetStdHandle,        // GetStdHandle returns INVALID_HANDLE_VALUE
    CreateFile,          // CreateFileA returns INVALID_HANDLE_VALUE
    SetFilePointer,      // SetFilePointer returns INVALID_SET_FILE_POINTER
    PerformanceCounter,  // QueryPerformanceFrequency and QueryPerformanceCounter return FALSE
    DirectInputCreate,         // DirectInput8Create fails
    CreateKeyboard,            // CreateDevice(GUID_SysKeyboard) fails
    CreateMouse,               // CreateDevice(GUID_SysMouse) fails
    KeyboardCooperativeLevel,  // the keyboard's SetCooperativeLevel fails
    KeyboardDataFormat,        // the keyboard's SetDataFormat fails
    MouseCooperativeLevel,     // the mouse's SetCooperativeLevel fails
    MouseDataFormat,           // the mouse's SetDataFormat fails
    KeyboardAcquire,           // the keyboard's Acquire fails
    MouseAcquire,              // the mouse's Acquire fails
    KeyboardInputLost,         // the keyboard's GetDeviceState reports DIERR_INPUTLOST
    MouseRead,                 // the mouse's GetDeviceData fails
    Direct3DCreate,            // Direct3DCreate9 returns null
    CreateDevice,              // IDirect3D9::CreateDevice fails
    DeviceLost,                // TestCooperativeLevel reports D3DERR_DEVICELOST
    DeviceReset,               // IDirect3DDevice9::Reset fails
    Present,                   // Present fails
    Clear,                     // Clear fails
    SetRenderState,            // SetRenderState fails
    SetTransform,              // SetTransform fails
    GetBackBuffer,             // GetBackBuffer fails
    GetDepthStencilSurface,    // GetDepthStencilSurface fails
    CreateVertexBuffer,        // CreateVertexBuffer fails for static buffers
    CreateDynamicVertexBuffer, // CreateVertexBuffer fails for D3DUSAGE_DYNAMIC buffers
    CreateVertexDeclaration,   // CreateVertexDeclaration fails
    CreateFont,                // D3DXCreateFontA fails
    CreateSprite,              // D3DXCreateSprite fails
    CreateEffectPool,          // D3DXCreateEffectPool fails
    SpriteBegin,               // ID3DXSprite::Begin fails
    SpriteSetTransform,        // ID3DXSprite::SetTransform fails
    SpriteDraw,                // ID3DXSprite::Draw fails
    SpriteEnd,                 // ID3DXSprite::End fails
    GetLevelDesc,              // a texture's GetLevelDesc fails
    LockVertexBuffer,          // a vertex buffer's Lock fails
    CreateTexture,             // CreateTexture and CreateCubeTexture fail
    LockTexture,               // a texture's LockRect fails
    FlushFileBuffers,          // FlushFileBuffers fails
    MoveFile,                  // MoveFileExA fails
};

// Makes a call fail (or work again) from now on.
void InjectFault(Fault fault, bool active = true);

// Message boxes shown since the last reset, each as "caption|text".
const std::vector<std::string>& ShownMessageBoxes();

// The device's back buffer as 0xAARRGGBB pixels, row by row.
struct BackBufferPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
BackBufferPixels ReadBackBuffer(d3d9::IDirect3DDevice9* device);

// Opens a dialog of the module's template with the procedure and sends WM_INITDIALOG, without
// showing it: a test then works its controls through the layer's operations.
win32::HWND OpenDialog(win32::HMODULE module, int templateId, win32::DLGPROC procedure);
// Whether the procedure has ended the dialog, and with which result.
bool DialogEnded(win32::HWND dialog, win32::INT_PTR* result);
// Closes a dialog that OpenDialog opened.
void CloseDialog(win32::HWND dialog);

// Display modes every adapter reports instead of SDL's (none: SDL's again).
struct DisplayMode {
    unsigned width, height, refreshRate;
};
void SetDisplayModes(const std::vector<DisplayMode>& modes);

// Switches the counter to the virtual clock and sets its value; with ticksPerRead, the clock
// moves on by that much at every read, as a running clock does.
void SetVirtualCounter(std::uint64_t ticks, std::uint64_t ticksPerRead = 0);

// The disk fills up after `bytes` more bytes written to files: a write beyond fails as on a
// full disk (negative: never).
void FailWritesAfter(std::int64_t bytes);

// Clears faults, the write limit, the message-box record and the message queue, and destroys
// leftover windows.
void Reset();

}  // namespace platform::testing
