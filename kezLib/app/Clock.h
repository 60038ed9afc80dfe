// The framework's time source: 32-bit ticks of the high-resolution counter and their rate.
// Differences of tick values are taken modulo 2^32. Depends on the platform counter.
#pragma once

#include <cstdint>

class Clock {
public:
    // Reads the counter rate once; runs during static initialisation. Warns when there is no
    // counter (the rate then reads 0xFFFFFFFF) or when the rate does not fit in 32 bits.
    static void Init();
    // The low 32 bits of the counter rate.
    static std::uint32_t TicksPerSec();
    // Reads the counter and returns its low 32 bits.
    static std::uint32_t Ticks();

private:
    static std::uint64_t frequency;
    static std::uint64_t now;
};
