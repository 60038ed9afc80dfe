// Test controls of the platform layer: fault injection for every call whose failure the framework
// handles, a record of the message boxes shown, the virtual counter, and a reset between cases.
// Used only by tests; the framework never includes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
};

// Makes a call fail (or work again) from now on.
void InjectFault(Fault fault, bool active = true);

// Message boxes shown since the last reset, each as "caption|text".
const std::vector<std::string>& ShownMessageBoxes();

// Switches the counter to the virtual clock and sets its value.
void SetVirtualCounter(std::uint64_t ticks);

// Clears faults, the message-box record and the message queue, and destroys leftover windows.
void Reset();

}  // namespace platform::testing
