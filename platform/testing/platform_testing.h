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
