// The export driver.
#include "ExportPicture.h"

#include "Colouring.h"
#include "ExplorerSettings.h"
#include "OrbiscaApp.h"
#include "export/ExportProgress.h"
#include "export/PictureText.h"
#include "export/PngFile.h"
#include "export/PngTopRow.h"
#include "export/TiledRender.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

// Catches Ctrl+C for the length of a scope.
struct InterruptCatcher {
    struct sigaction previous {};
    InterruptCatcher() {
        interrupted = 0;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous);
    }
    ~InterruptCatcher() { sigaction(SIGINT, &previous, nullptr); }
};

using Palette = std::array<std::uint32_t, OrbiscaApp::kPaletteSize>;

// The palette as the explorer samples it, from the top row of "data/<name>.png".
bool LoadPalette(const std::string& name, Palette& palette, std::string& error) {
    std::vector<std::uint32_t> row;
    if (!ReadPngTopRow("data/" + name + ".png", row, error)) {
        error = "data/" + name + ".png cannot be read as a palette: " + error;
        return false;
    }
    for (int k = 0; k < OrbiscaApp::kPaletteSize; ++k) {
        palette[static_cast<std::size_t>(k)] = row[static_cast<std::size_t>(k) * row.size() / OrbiscaApp::kPaletteSize];
    }
    return true;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "Orbisca: the export failed: %s\n", message.c_str());
    return 1;
}

// What the whole picture's escape counts say, for range and histogram colouring.
struct CountSummary {
    std::uint32_t smallest = 0xFFFFFFFFu, largest = 0;
    std::map<std::uint32_t, std::uint64_t> escapesByCount;  // for histogram colouring only
    std::vector<std::pair<std::uint32_t, double>> shareAtMost;  // count, share of escapes with at most it

    void Add(std::uint32_t count, bool histogram) {
        if (!(count & PointField::kEscaped)) return;
        const std::uint32_t passes = count & PointField::kCountMask;
        smallest = std::min(smallest, passes);
        largest = std::max(largest, passes);
        if (histogram) escapesByCount[passes] += 1;
    }
    void Finish() {
        std::uint64_t total = 0, atMost = 0;
        for (const auto& entry : escapesByCount) total += entry.second;
        for (const auto& [passes, escapes] : escapesByCount) {
            atMost += escapes;
            shareAtMost.emplace_back(passes, static_cast<double>(atMost) / static_cast<double>(total));
        }
    }
    double ShareAtMost(std::uint32_t passes) const {
        const auto at = std::lower_bound(shareAtMost.begin(), shareAtMost.end(), std::make_pair(passes, 0.0));
        return at->second;
    }
};

}  // namespace

int RunExport(const ExplorerOptions& options, int tileSide) {
    InterruptCatcher catcher;
    ExplorerSettings settings;
    settings.Load();
    ColouringMode colouring = ColouringMode::kRange;
    if (!ColouringByName(settings.colouring, colouring)) settings.colouring = ColouringName(colouring);
    Palette palette{};
    std::string error;
    if (!LoadPalette(settings.palette, palette, error)) {
        if (settings.palette == "rainbow") return Fail(error);
        std::fprintf(stderr, "Orbisca: %s; \"rainbow\" is used.\n", error.c_str());
        settings.palette = "rainbow";
        if (!LoadPalette(settings.palette, palette, error)) return Fail(error);
    }
    struct stat existing {};
    if (::stat(options.renderFile.c_str(), &existing) == 0) {
        return Fail(options.renderFile + " exists; an export never replaces a file");
    }
    const ExactView view = options.view ? *options.view : ExactView(-0.75, 0.0, 1.3);
    const int width = options.renderWidth, height = options.renderHeight;
    TiledRender render(width, height, view, options.passes, tileSide);
    ExportProgress progress(render.Tiles());
    std::fprintf(stderr, "Orbisca: rendering %d x %d pixels into %s, %d tile%s (Ctrl+C stops).\n", width, height,
                 options.renderFile.c_str(), render.Tiles(), render.Tiles() == 1 ? "" : "s");

    // The tiles' records, a row of tiles at a time, into the temporary file in picture order.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> records(std::tmpfile(), std::fclose);
    if (!records) return Fail("no temporary file for the picture's counts");
    const bool smooth = colouring == ColouringMode::kSmooth, histogram = colouring == ColouringMode::kHistogram;
    CountSummary summary;
    std::vector<std::uint32_t> band;
    bool stopped = false;
    for (int tileRow = 0; tileRow * render.TilesAcross() < render.Tiles(); ++tileRow) {
        const int bandHeight = render.Tile(tileRow * render.TilesAcross()).height;
        band.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(bandHeight), 0u);
        for (int column = 0; column < render.TilesAcross() && !stopped; ++column) {
            const int k = tileRow * render.TilesAcross() + column;
            const TiledRender::TileRect tile = render.Tile(k);
            const double tilePoints = static_cast<double>(tile.width) * tile.height;
            stopped = !render.RunTile(k, [&](std::int64_t passes, std::int32_t iterating) {
                const double share = options.passes != 0 ? static_cast<double>(passes) / options.passes
                                                         : 1.0 - iterating / tilePoints;
                progress.Update(k, share, iterating);
                return interrupted == 0;
            });
            if (stopped) break;
            const PointField& field = render.Field();
            const PointStorage& points = field.Points();
            for (int y = 0; y < tile.height; ++y) {
                for (int x = 0; x < tile.width; ++x) {
                    const int i = y * PointField::kSide + x;
                    const std::uint32_t count = points.Count(i);
                    std::uint32_t& record = band[static_cast<std::size_t>(y) * width + tile.x + x];
                    if (smooth) {
                        const double zRe = points.ZRe(i), zIm = points.ZIm(i);
                        record = (count & PointField::kEscaped)
                                     ? palette[SmoothPaletteIndex(SmoothCount(count & PointField::kCountMask, zRe, zIm),
                                                                  OrbiscaApp::kPaletteSize)]
                                     : kStillIteratingColour;
                    } else {
                        record = count;
                        summary.Add(count, histogram);
                    }
                }
            }
        }
        if (stopped && !options.keepPartial) {
            progress.Finish();
            std::fprintf(stderr, "Orbisca: the export was interrupted; nothing was written.\n");
            return 130;
        }
        // Interrupted with --keep-partial: what was not computed stays black (records of 0 are
        // points still iterating, and black in smooth colouring's records too).
        if (std::fwrite(band.data(), sizeof band[0], band.size(), records.get()) != band.size()) {
            return Fail("the temporary file of the picture's counts could not be written");
        }
    }
    progress.Finish();
    summary.Finish();

    // The picture, row by row.
    PngFile png;
    if (!png.Start(options.renderFile, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                   PictureTextChunks(view, render.Iterations(), colouring, settings.palette))) {
        return Fail(png.Error());
    }
    std::rewind(records.get());
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        if (std::fread(row.data(), sizeof row[0], row.size(), records.get()) != row.size()) {
            return Fail("the temporary file of the picture's counts could not be read back");
        }
        if (!smooth) {
            for (std::uint32_t& pixel : row) {
                const std::uint32_t count = pixel, passes = count & PointField::kCountMask;
                if (!(count & PointField::kEscaped)) {
                    pixel = kStillIteratingColour;
                } else if (histogram) {
                    pixel = palette[static_cast<std::uint32_t>(summary.ShareAtMost(passes) * (OrbiscaApp::kPaletteSize - 1))];
                } else {
                    pixel = summary.largest > summary.smallest
                                ? palette[OrbiscaApp::PaletteIndex(passes, summary.smallest, summary.largest)]
                                : kStillIteratingColour;
                }
            }
        }
        if (!png.AddRow(row.data())) return Fail(png.Error());
    }
    if (!png.Finish()) return Fail(png.Error());
    std::fprintf(stderr, "Orbisca: %s%s written (%d x %d, %.3g point-steps in %.2f s, %.2f s of them passes).\n",
                 options.renderFile.c_str(), stopped ? " (interrupted: what was computed)" : "", width, height,
                 render.PointSteps(), progress.SecondsGone(), render.PassSeconds());
    return stopped ? 130 : 0;
}
