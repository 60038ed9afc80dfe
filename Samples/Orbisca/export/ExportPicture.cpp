// The export driver: the destination checked, the tiles computed into the temporary file of
// records, the picture coloured row by row into the PNG file; a cancellation (Ctrl+C, SIGTERM)
// asked between the steps of every phase.
#include "ExportPicture.h"

#include "Colouring.h"
#include "ExplorerSettings.h"
#include "PaletteImage.h"
#include "export/Cancellation.h"
#include "export/CountsFile.h"
#include "export/Destination.h"
#include "export/ExportProgress.h"
#include "export/PictureText.h"
#include "export/PngFile.h"
#include "export/TiledRender.h"

#include "diagnostics/Console.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using Palette = std::array<std::uint32_t, kPaletteEntries>;

// The palette texture `name` as the explorer finds it in the resource index (every image under
// the system data folder and "data"), read from its file as the texture loader reads it.
bool LoadPalette(const std::string& name, Palette& palette, std::string& why) {
    const kez::ResourceEntry* entry = kez::ResourceManager::Instance().FindEntry(kez::ResourceTypeTexture, name);
    if (entry == nullptr) {
        why = "was not found";
        return false;
    }
    return ReadPaletteImage(entry->filename, palette.data(), kPaletteEntries, why);
}

// Shows on the error stream the console lines added since `from` (the settings' and the data
// folders' reports, which an export has no console for), without their colour codes.
void EchoConsoleLines(std::uint64_t from) {
    const std::uint64_t added = Console::LinesAdded() - from;
    const int shown = static_cast<int>(std::min<std::uint64_t>(added, Console::HistorySize));
    if (added > static_cast<std::uint64_t>(shown)) {
        std::fprintf(stderr, "Orbisca: (%llu earlier messages not shown)\n", static_cast<unsigned long long>(added - shown));
    }
    for (int k = shown - 1; k >= 0; --k) {
        std::fprintf(stderr, "Orbisca: %s\n", Console::PlainText(Console::GetLine(k)).c_str());
    }
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "Orbisca: the export failed: %s\n", message.c_str());
    return 1;
}

int Interrupted(const Cancellation& cancellation, ExportProgress& progress) {
    progress.Finish();
    std::fprintf(stderr, "Orbisca: the export was interrupted; nothing was written.\n");
    return cancellation.ExitCode();
}

// Writes tile `tile`'s records, row by row, into the picture's place in the file: colours for
// smooth colouring (which needs each point's escaped z), escape counts for the other modes.
bool StoreTile(const PointField& field, const TiledRender::TileRect& tile, int width, const CountColouring* smooth,
               CountsFile& records, std::string& error) {
    const PointStorage& points = field.Points();
    std::vector<std::uint32_t> row(static_cast<std::size_t>(tile.width));
    for (int y = 0; y < tile.height; ++y) {
        for (int x = 0; x < tile.width; ++x) {
            const int i = y * PointField::kSide + x;
            row[static_cast<std::size_t>(x)] =
                smooth != nullptr ? smooth->Smooth(points.Count(i), points.ZRe(i), points.ZIm(i), points.CRe(i), points.CIm(i))
                                  : points.Count(i);
        }
        const std::uint64_t at = static_cast<std::uint64_t>(tile.y + y) * static_cast<std::uint64_t>(width) + tile.x;
        if (!records.Write(at, row.data(), row.size(), error)) return false;
    }
    return true;
}

}  // namespace

int RunExport(const ExplorerOptions& options, int tileSide) {
    Cancellation cancellation;
    // The settings and the palettes as the explorer has them, with the same reports.
    const std::uint64_t consoleLines = Console::LinesAdded();
    ExplorerSettings settings;
    settings.Load();
    kez::ResourceManager& resources = kez::ResourceManager::Instance();
    resources.ClearIndex();
    resources.AddDirectory(kez::ResourceManager::GetDataDirectory());
    resources.AddDirectory("data");
    ColouringMode colouring = ColouringMode::kRange;
    if (!ColouringByName(settings.colouring, colouring)) {
        Console::Print("$2Warning: $0There is no colouring mode \"%s\"; \"range\" is used.", settings.colouring.c_str());
        settings.colouring = ColouringName(colouring);
    }
    Palette palette{};
    std::string error, why;
    if (settings.palette != "rainbow" && !LoadPalette(settings.palette, palette, why)) {
        Console::Print("$2Warning: $0The palette texture \"%s\" %s; \"rainbow\" is used.", settings.palette.c_str(),
                       why.c_str());
        settings.palette = "rainbow";
    }
    const bool paletteRead = settings.palette != "rainbow" || LoadPalette(settings.palette, palette, why);
    EchoConsoleLines(consoleLines);
    if (!paletteRead) return Fail("the palette texture \"rainbow\" " + why);
    const std::string& file = options.renderFile;
    // Before any work: a picture that could not be written would waste it all.
    if (const std::string problem = DestinationProblem(file); !problem.empty()) return Fail(problem);
    const int width = options.renderWidth, height = options.renderHeight;
    CountsFile records;
    if (!records.Create(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height), FolderOf(file), error)) {
        return Fail(error);
    }

    const Plane plane = options.StartingPlane(settings.formula);
    const Plane::Home home = plane.HomeView();
    const ExactView view = options.view ? *options.view : ExactView(home.re, home.im, home.half);
    // --iterations counts steps: whole passes of this program's kernel, rounded up.
    const std::int64_t passes = options.iterations != 0
                                    ? (options.iterations + PointStorage::kStepsPerPass - 1) / PointStorage::kStepsPerPass
                                    : options.passes;
    TiledRender render(width, height, view, tileSide, plane);
    ExportProgress progress(render.Tiles());
    std::fprintf(stderr, "Orbisca: rendering %d x %d pixels into %s, %d tile%s (Ctrl+C stops).\n", width, height,
                 file.c_str(), render.Tiles(), render.Tiles() == 1 ? "" : "s");

    const CountSummary noSummary(false);
    const CountColouring smoothColours(ColouringMode::kSmooth, plane.formula, palette.data(), kPaletteEntries, noSummary);
    const CountColouring* smooth = colouring == ColouringMode::kSmooth ? &smoothColours : nullptr;
    // Until settled, the stopping rule is the whole picture's, decided from the passes after which
    // a point of any tile escaped (`escapes`, gathered as the tiles run): each tile runs at least
    // as far as the tiles before it decided (those passes cannot be too many), and the tiles that
    // stopped short of the picture's count run again to it, until the escapes they find no longer
    // move it.
    struct TileState {
        std::int64_t passes = 0;
        bool finished = false;
    };
    std::vector<TileState> tiles(static_cast<std::size_t>(render.Tiles()));
    std::set<std::int64_t> escapes;
    TileRun run;
    // Runs tile k (`limit` passes, or 0 for its own stopping rule from `atLeast` passes on) and
    // stores its records; false where cancelled (what it computed is stored all the same) or
    // failed (`error` set).
    auto computeTile = [&](int k, std::int64_t limit, std::int64_t atLeast) {
        const TiledRender::TileRect tile = render.Tile(k);
        const double tilePoints = static_cast<double>(tile.width) * tile.height;
        auto afterPass = [&](std::int64_t ran, std::int32_t iterating) {
            progress.Update(k, limit != 0 ? static_cast<double>(ran) / static_cast<double>(limit) : 1.0 - iterating / tilePoints,
                            iterating);
            return !cancellation.Requested();
        };
        const bool completed = render.RunTile(k, limit, run, afterPass, atLeast);
        tiles[static_cast<std::size_t>(k)] = {run.passes, run.finished};
        escapes.insert(run.escapePasses.begin(), run.escapePasses.end());
        return StoreTile(render.Field(), tile, width, smooth, records, error) && completed;
    };
    bool stopped = false;
    std::int64_t settledPasses = 0;
    for (int k = 0; k < render.Tiles() && !stopped; ++k) {
        stopped = !computeTile(k, passes, settledPasses);
        if (!error.empty()) return Fail(error);
        if (passes == 0) settledPasses = TiledRender::SettledPassCount(escapes);
    }
    while (passes == 0 && !stopped) {
        settledPasses = TiledRender::SettledPassCount(escapes);
        bool rerun = false;
        for (int k = 0; k < render.Tiles() && !stopped; ++k) {
            const TileState& state = tiles[static_cast<std::size_t>(k)];
            if (state.finished || state.passes >= settledPasses) continue;
            rerun = true;
            stopped = !computeTile(k, settledPasses, 0);
            if (!error.empty()) return Fail(error);
        }
        if (!rerun) break;
    }
    if (stopped && !options.keepPartial) return Interrupted(cancellation, progress);
    progress.Finish();

    // Range and histogram colouring take the whole picture's counts.
    CountSummary summary(colouring == ColouringMode::kHistogram);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    if (smooth == nullptr) {
        for (int y = 0; y < height; ++y) {
            if (!records.Read(static_cast<std::uint64_t>(y) * width, row.data(), row.size(), error)) return Fail(error);
            summary.Add(row.data(), row.size());
            if (cancellation.Requested() && !options.keepPartial) return Interrupted(cancellation, progress);
        }
    }
    summary.Finish();
    const CountColouring colours(colouring, plane.formula, palette.data(), kPaletteEntries, summary);

    // The picture, row by row; cancelled, the temporary file goes with the PngFile.
    PngFile png;
    if (!png.Start(file, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                   PictureTextChunks(view, plane, render.Iterations(), colouring, settings.palette))) {
        return Fail(file + ": " + png.Error());
    }
    for (int y = 0; y < height; ++y) {
        if (!records.Read(static_cast<std::uint64_t>(y) * width, row.data(), row.size(), error)) return Fail(error);
        if (smooth == nullptr) {
            for (std::uint32_t& record : row) record = colours(record, 0.0, 0.0, 0.0, 0.0);
        }
        if (!png.AddRow(row.data())) return Fail(file + ": " + png.Error());
        if (cancellation.Requested() && !options.keepPartial) return Interrupted(cancellation, progress);
    }
    // A signal up to here stops the export (or, kept partial, is its exit code); once the picture
    // has its name the export is done, and a signal after that changes nothing.
    if (cancellation.Requested() && !options.keepPartial) return Interrupted(cancellation, progress);
    const int exitCode = cancellation.ExitCode();
    if (!png.Finish()) return Fail(png.NameTaken() ? png.Error() : file + ": " + png.Error());
    const bool interrupted = exitCode != 0;
    std::fprintf(stderr, "Orbisca: %s%s written (%d x %d, %.3g point-steps in %.2f s, %.2f s of them passes).\n",
                 file.c_str(), interrupted ? " (interrupted: what was computed)" : "", width, height,
                 render.PointSteps(), progress.SecondsGone(), render.PassSeconds());
    return exitCode;
}
