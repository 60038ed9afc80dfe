// Input: device set-up with its reports, the per-frame key and mouse update, re-acquisition.
#include "input/Input.h"

#include "app/AppGlobals.h"
#include "diagnostics/Console.h"

#include <cstring>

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
std::uint8_t Input::waitingKeyPresses[Input::KeyCount] = {};
std::uint8_t Input::waitingClicks[3] = {};
std::int32_t Input::buttonsAfterEvents[3] = {};
bool Input::changedInLastUpdate = false;
std::int32_t Input::mouseXAtLastUpdate = 0, Input::mouseYAtLastUpdate = 0;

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

// Sets a device's event buffer size; where that fails the device is read without its buffer.
void SetBufferSize(IDirectInputDevice8A& device, DWORD size) {
    DIPROPDWORD bufferSize{};
    bufferSize.diph.dwSize = sizeof(DIPROPDWORD);
    bufferSize.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    bufferSize.diph.dwObj = 0;
    bufferSize.diph.dwHow = DIPH_DEVICE;
    bufferSize.dwData = size;
    device.SetProperty(DIPROP_BUFFERSIZE, &bufferSize.diph);
}

// What an update shows of a key or button that had presses since the last one.
enum class Shown { kItsState, kPress, kRelease };

// `presses` came since the last update and `waiting` are still to be shown from earlier ones.
// With none the key or button shows its state; otherwise a press, or first a release where the
// last update showed it down (so that the press reads as new). The rest wait.
Shown NextShown(std::uint8_t& waiting, unsigned presses, bool shownDown) {
    const unsigned all = waiting + presses;
    if (all == 0) return Shown::kItsState;
    const unsigned left = shownDown ? all : all - 1;
    waiting = static_cast<std::uint8_t>(left < Input::MostWaitingPresses ? left : Input::MostWaitingPresses);
    return shownDown ? Shown::kRelease : Shown::kPress;
}

// Reads every buffered event of a device into `handle`; stops at a failure or when none is left.
template <class Handle>
void ReadBufferedEvents(IDirectInputDevice8A& device, Handle handle) {
    for (;;) {
        DIDEVICEOBJECTDATA event{};
        DWORD count = 1;
        win32::HRESULT result = device.GetDeviceData(sizeof event, &event, &count, 0);
        // A buffer overflow still delivers the event; the lost ones are simply missing.
        if (FAILED(result) || count == 0) break;
        handle(event);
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
    SetBufferSize(*keyboard, KeyBufferSize);
    if (SUCCEEDED(keyboard->Acquire())) keyboardAcquired = true;

    device = nullptr;
    if (FAILED(directInput->CreateDevice(GUID_SysMouse, &device, nullptr))) {
        Console::Print("$3Error in Input::Init(): $0Could not create Mouse input device.");
        return;
    }
    mouse = kez::SharedComPtr<IDirectInputDevice8A>(device);
    ConfigureDevice(*mouse, c_dfDIMouse, "DIMouse");
    SetBufferSize(*mouse, MouseBufferSize);
    if (SUCCEEDED(mouse->Acquire())) mouseAcquired = true;
}

void Input::Update() {
    std::uint8_t keysBefore[KeyCount];
    std::memcpy(keysBefore, keys, sizeof keys);
    if (UpdateKeyboard()) UpdateMouse();
    changedInLastUpdate = mouseX != mouseXAtLastUpdate || mouseY != mouseYAtLastUpdate || mouseDeltaX != 0 ||
                          mouseDeltaY != 0 || mouseDeltaZ != 0;
    mouseXAtLastUpdate = mouseX;
    mouseYAtLastUpdate = mouseY;
    for (int button = 0; button < 3; ++button) {
        changedInLastUpdate = changedInLastUpdate || (mouseButtons[button] != 0) != (prevMouseButtons[button] != 0);
    }
    for (int code = 0; code < KeyCount && !changedInLastUpdate; ++code) {
        changedInLastUpdate = (keys[code] == 0) != (keysBefore[code] == 0) || keys[code] == 1;
    }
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
    std::uint8_t presses[KeyCount] = {};
    ReadBufferedEvents(*keyboard, [&](const DIDEVICEOBJECTDATA& event) {
        if (event.dwOfs < KeyCount && (event.dwData & 0x80) && presses[event.dwOfs] < MostWaitingPresses) {
            presses[event.dwOfs] += 1;
        }
    });
    for (int code = 0; code < KeyCount; ++code) {
        switch (NextShown(waitingKeyPresses[code], presses[code], keys[code] != 0)) {
            case Shown::kPress: keys[code] = 1; break;
            case Shown::kRelease: keys[code] = 0; break;
            case Shown::kItsState:
                if (snapshot[code] & 0x80) {
                    if (keys[code] < HeldCeiling) keys[code] += 1;
                } else {
                    keys[code] = 0;
                }
                break;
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
    unsigned presses[3] = {};
    ReadBufferedEvents(*mouse, [&](const DIDEVICEOBJECTDATA& event) {
        switch (event.dwOfs) {
            case DIMOFS_X: mouseDeltaX += static_cast<std::int32_t>(event.dwData); break;
            case DIMOFS_Y: mouseDeltaY += static_cast<std::int32_t>(event.dwData); break;
            case DIMOFS_Z: mouseDeltaZ += static_cast<std::int32_t>(event.dwData); break;
            case DIMOFS_BUTTON0:
            case DIMOFS_BUTTON1:
            case DIMOFS_BUTTON2: {
                const DWORD button = event.dwOfs - DIMOFS_BUTTON0;
                buttonsAfterEvents[button] = static_cast<std::int32_t>(event.dwData & 0x80);
                if (event.dwData & 0x80) presses[button] += 1;
                break;
            }
            default: break;  // the fourth button
        }
    });
    for (int button = 0; button < 3; ++button) {
        switch (NextShown(waitingClicks[button], presses[button], mouseButtons[button] != 0)) {
            case Shown::kPress: mouseButtons[button] = ButtonDown; break;
            case Shown::kRelease: mouseButtons[button] = 0; break;
            case Shown::kItsState: mouseButtons[button] = buttonsAfterEvents[button]; break;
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
    std::memset(waitingKeyPresses, 0, sizeof waitingKeyPresses);
    std::memset(waitingClicks, 0, sizeof waitingClicks);
    std::memset(buttonsAfterEvents, 0, sizeof buttonsAfterEvents);
    keyboard.reset();
    mouse.reset();
}

void Input::SetMousePosition(std::int32_t x, std::int32_t y) {
    mouseX = x;
    mouseY = y;
}
