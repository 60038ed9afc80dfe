// The export's progress line.
#include "ExportProgress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

// Keeps one status line on stderr current: Update turns the tile and its share into a fraction of
// the whole export and extrapolates the time left from the start time taken here; Finish moves off
// the line.
ExportProgress::ExportProgress(int tiles)
    : tiles(tiles), shown(isatty(STDERR_FILENO) != 0), start(std::chrono::steady_clock::now()), lastDrawn(start) {}

double ExportProgress::SecondsGone() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ExportProgress::Update(int tile, double share, std::int32_t iterating) {
    const auto now = std::chrono::steady_clock::now();
    if (!shown || now - lastDrawn < std::chrono::milliseconds(100)) return;
    lastDrawn = now;
    const double done = std::clamp((tile + share) / tiles, 0.0, 1.0);
    const double gone = SecondsGone();
    constexpr int kBar = 30;
    char bar[kBar + 1];
    for (int k = 0; k < kBar; ++k) bar[k] = k < static_cast<int>(done * kBar) ? '#' : '.';
    bar[kBar] = '\0';
    char left[32] = "?";
    // Below a thousandth done the "?" stays, which also keeps the division from zero. With 20 s
    // gone at 0.25 done, 20 / 0.25 * 0.75 gives 60 s left.
    if (done > 0.001) std::snprintf(left, sizeof left, "%.0f s", gone / done * (1 - done));
    std::fprintf(stderr, "\r[%s] %5.1f %%  tile %d of %d  %d points iterating  %.0f s gone, %s left   ", bar,
                 100 * done, tile + 1, tiles, iterating, gone, left);
    std::fflush(stderr);
}

void ExportProgress::Finish() {
    if (shown) std::fputs("\n", stderr);
}
