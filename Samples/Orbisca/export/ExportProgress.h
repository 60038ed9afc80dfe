// The progress line of an export on the terminal: the share done, the tiles, the points still
// iterating, the time gone and the time left, redrawn in place at most ten times a second.
// Written only where the error stream is a terminal.
#pragma once

#include <chrono>
#include <cstdint>

class ExportProgress {
public:
    explicit ExportProgress(int tiles);
    // Tile `tile` (counted from 0) is being computed, `share` of it done, `iterating` points in
    // it still iterating.
    void Update(int tile, double share, std::int32_t iterating);
    // Ends the line.
    void Finish();
    double SecondsGone() const;

private:
    int tiles;
    bool shown;
    std::chrono::steady_clock::time_point start, lastDrawn;
};
