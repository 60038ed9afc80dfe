// Input: device set-up with its reports, the per-frame key and mouse update, re-acquisition.
#include "input/Input.h"

#include "app/AppGlobals.h"
#include "diagnostics/Console.h"

using namespace dinput;
using win32::FAILED;
using win32::SUCCEEDED;

Input g_input;
kez::SharedComPtr<IDirectInput8A> Input::directInput;
kez::SharedComPtr<IDirectInputDevice8A> Input::keyboard;
kez::SharedComPtr<IDirectInputDevice8A> Input::mouse;
std::uint8_t Input::keys[Input::KeyCount] = {};
bool Input::keyboardAcquired = false;
bool Input::mouseAcquired = false;
std::int32_t Input::mouseX = 0, Input::mouseY = 0;
std::int32_t Input::prevMouseX = 0, Input::prevMouseY = 0;
std::int32_t Input::mouseDeltaX = 0, Input::mouseDeltaY = 0, Input::mouseDeltaZ = 0;
std::int32_t Input::mouseButtons[3] = {};
std::int32_t Input::prevMouseButtons[3] = {};

namespace {

constexpr DWORD kCooperativeLevel = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;

// Sets a new device's cooperative level and data format; a failure is only a warning.
void ConfigureDevice(IDirectInputDevice8A& device, const DIDATAFORMAT& format, const char* name) {
    if (FAILED(device.SetCooperativeLevel(g_hWnd, kCooperativeLevel))) {
        Console::Print("$2Warning in Input::Init(): $0%s::SetCooperativeLevel() failed.", name);
    }
    if (FAILED(device.SetDataFormat(&format))) {
        Console::Print("$2Warning in Input::Init(): $0%s::SetDataFormat() failed.", name);
    }
}

}  // namespace

void Input::Init() {
    void* created = nullptr;
    if (FAILED(DirectInput8Create(g_hInstance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr))) {
        Console::Print("$3Error in Input::Init(): $0DirectInput8Create() failed!");
        return;
    }
    directInput = kez::SharedComPtr<IDirectInput8A>(static_cast<IDirectInput8A*>(created));

    IDirectInputDevice8A* device = nullptr;
    if (FAILED(directInput->CreateDevice(GUID_SysKeyboard, &device, nullptr))) {
        Console::Print("$3Error in Input::Init(): $0Could not create Keyboard input device!");
        return;
    }
    keyboard = kez::SharedComPtr<IDirectInputDevice8A>(device);
    ConfigureDevice(*keyboard, c_dfDIKeyboard, "DIKeyb");
    if (SUCCEEDED(keyboard->Acquire())) keyboardAcquired = true;

    device = nullptr;
    if (FAILED(directInput->CreateDevice(GUID_SysMouse, &device, nullptr))) {
        Console::Print("$3Error in Input::Init(): $0Could not create Mouse input device.");
        return;
    }
    mouse = kez::SharedComPtr<IDirectInputDevice8A>(device);
    ConfigureDevice(*mouse, c_dfDIMouse, "DIMouse");
    DIPROPDWORD bufferSize{};
    bufferSize.diph.dwSize = sizeof(DIPROPDWORD);
    bufferSize.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    bufferSize.diph.dwObj = 0;
    bufferSize.diph.dwHow = DIPH_DEVICE;
    bufferSize.dwData = MouseBufferSize;
    mouse->SetProperty(DIPROP_BUFFERSIZE, &bufferSize.diph);
    if (SUCCEEDED(mouse->Acquire())) mouseAcquired = true;
}

void Input::Update() {
    if (UpdateKeyboard()) UpdateMouse();
}

bool Input::UpdateKeyboard() {
    // A keyboard that was never created reads as permanently unavailable.
    if (!keyboard) return true;
    if (!keyboardAcquired) {
        if (FAILED(keyboard->Acquire())) return true;
        keyboardAcquired = true;
    }
    std::uint8_t snapshot[KeyCount];
    win32::HRESULT result = keyboard->GetDeviceState(sizeof snapshot, snapshot);
    if (result == DIERR_INPUTLOST) {
        keyboardAcquired = false;
        keyboardAcquired = SUCCEEDED(keyboard->Acquire());
        return false;
    }
    if (FAILED(result)) return true;  // no snapshot: the keys keep their states
    for (int code = 0; code < KeyCount; ++code) {
        if (snapshot[code] & 0x80) {
            if (keys[code] < HeldCeiling) keys[code] += 1;
        } else {
            keys[code] = 0;
        }
    }
    return true;
}

void Input::UpdateMouse() {
    prevMouseX = mouseX;
    prevMouseY = mouseY;
    for (int button = 0; button < 3; ++button) prevMouseButtons[button] = mouseButtons[button];
    mouseDeltaX = mouseDeltaY = mouseDeltaZ = 0;
    if (!mouse) return;
    for (;;) {
        DIDEVICEOBJECTDATA event{};
        DWORD count = 1;
        win32::HRESULT result = mouse->GetDeviceData(sizeof event, &event, &count, 0);
        // A buffer overflow still delivers the event; the lost ones are simply missing.
        if (FAILED(result) || count == 0) break;
        switch (event.dwOfs) {
            case DIMOFS_X: mouseDeltaX += static_cast<std::int32_t>(event.dwData); break;
            case DIMOFS_Y: mouseDeltaY += static_cast<std::int32_t>(event.dwData); break;
            case DIMOFS_Z: mouseDeltaZ += static_cast<std::int32_t>(event.dwData); break;
            case DIMOFS_BUTTON0:
            case DIMOFS_BUTTON1:
            case DIMOFS_BUTTON2:
                mouseButtons[event.dwOfs - DIMOFS_BUTTON0] = static_cast<std::int32_t>(event.dwData & 0x80);
                break;
            default: break;  // the fourth button
        }
    }
    mouseAcquired = false;
    mouseAcquired = SUCCEEDED(mouse->Acquire());
}

void Input::DeInit() {
    if (keyboard) keyboard->Unacquire();
    if (mouse) mouse->Unacquire();
    keyboardAcquired = false;
    mouseAcquired = false;
    keyboard.reset();
    mouse.reset();
}

void Input::SetMousePosition(std::int32_t x, std::int32_t y) {
    mouseX = x;
    mouseY = y;
}
