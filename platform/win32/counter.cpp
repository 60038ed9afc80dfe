// The high-resolution counter: 10,000,000 ticks per second from the monotonic clock, or the
// virtual clock of repeatable runs (KEZ_CLOCK=virtual), which moves only at frame boundaries.
#include "win32/platform_state.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace win32 {
namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kVirtualTicksPerFrame = 166667;

struct VirtualClock {
    bool decided = false;
    bool enabled = false;
    std::uint64_t ticks = 0;
    std::uint64_t ticksPerRead = 0;  // a test's running clock: moves on at every read
};

VirtualClock& Virtual() {
    static VirtualClock clock;
    if (!clock.decided) {
        const char* mode = std::getenv("KEZ_CLOCK");
        clock.enabled = mode != nullptr && std::strcmp(mode, "virtual") == 0;
        clock.decided = true;
    }
    return clock;
}

bool CounterMissing() {
    return platform::FaultActive(platform::testing::Fault::PerformanceCounter);
}

}  // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (frequency == nullptr || CounterMissing()) return FALSE;
    frequency->QuadPart = kTicksPerSecond;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (count == nullptr || CounterMissing()) return FALSE;
    if (Virtual().enabled) {
        Virtual().ticks += Virtual().ticksPerRead;
        count->QuadPart = static_cast<std::int64_t>(Virtual().ticks);
        return TRUE;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    count->QuadPart = static_cast<std::int64_t>(now.tv_sec) * kTicksPerSecond + now.tv_nsec / 100;
    return TRUE;
}

bool VirtualCounterRuns() { return Virtual().enabled; }

void AdvanceVirtualCounter() {
    if (Virtual().enabled) Virtual().ticks += kVirtualTicksPerFrame;
}

}  // namespace win32

namespace platform::testing {

void SetVirtualCounter(std::uint64_t ticks, std::uint64_t ticksPerRead) {
    win32::Virtual().enabled = true;
    win32::Virtual().ticks = ticks;
    win32::Virtual().ticksPerRead = ticksPerRead;
}

}  // namespace platform::testing
