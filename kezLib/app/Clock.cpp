// Clock: the counter rate read at start-up and the shared latest counter value.
#include "app/Clock.h"

#include "diagnostics/Console.h"
#include "win32/win32.h"

std::uint64_t Clock::frequency = 0;
std::uint64_t Clock::now = 0;

void Clock::Init() {
    win32::LARGE_INTEGER rate{};
    if (!win32::QueryPerformanceFrequency(&rate)) {
        Console::Print("$2Warning:$0 The system doesn't support high-resolution timers!");
        frequency = 0xFFFFFFFFFFFFFFFFull;
        return;
    }
    frequency = static_cast<std::uint64_t>(rate.QuadPart);
    if ((frequency >> 32) > 0) {
        Console::Print("$2Warning:$0 Clock::TicksPerSec will yield invalid timing data!");
    }
}

std::uint32_t Clock::TicksPerSec() { return static_cast<std::uint32_t>(frequency); }

std::uint32_t Clock::Ticks() {
    win32::LARGE_INTEGER count{};
    if (win32::QueryPerformanceCounter(&count)) now = static_cast<std::uint64_t>(count.QuadPart);
    return static_cast<std::uint32_t>(now);
}

// The clock is ready before WinMain runs.
static const bool clockInitialised = (Clock::Init(), true);
