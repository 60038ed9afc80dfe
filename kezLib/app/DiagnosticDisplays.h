// The built-in diagnostic displays that F1 steps through: the profiler as a tree and as a flat
// list, the last console lines, and the loaded resources.
#pragma once

#include "app/KezLibApp.h"
#include "diagnostics/Profiler.h"

#include <cstdint>
#include <string>
#include <vector>

// One line of a display: its text, top-left position and colour (0xAARRGGBB).
struct DisplayLine {
    std::string text;
    std::int32_t x, y;
    std::uint32_t colour;
};

// F1 pressed: takes the press and moves to the next display (0 none, 1 tree, 2 list, 3 console,
// 4 resources, then 0 again).
void HandleDiagnosticKey(kez::KezLibApp& app);
// The lines of the display the application has selected; `leading` is the font's line advance.
std::vector<DisplayLine> DiagnosticDisplayLines(const kez::KezLibApp& app, std::int32_t leading);
// The line of one profiler section at depth `depth`, drawn at `y`.
DisplayLine ProfilerLine(const kez::ProfilerStats& stats, std::int32_t depth, std::int32_t y,
                         std::int32_t framesLastPeriod);
