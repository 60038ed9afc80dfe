// The picture: the palette sampled from "rainbow" (or the palette chosen), the texture
// "orbisca", and its composition from the escape counts in every frame that changed them.
#include "OrbiscaApp.h"
#include "PaletteImage.h"

#include "diagnostics/Console.h"
#include "diagnostics/Profiler.h"
#include "resources/ResourceManager.h"
#include "textures/Texture.h"

#include <algorithm>
#include <exception>

namespace {

constexpr std::uint32_t kFrameColour = 0xFFFFFFFFu;
constexpr std::uint32_t kBoxColour = 0xFF8080FFu;

// Draws the part of a horizontal line that lies in the view; a row outside it is skipped.
void HorizontalLine(kez::TextureLock& view, std::int32_t y, std::int32_t x0, std::int32_t x1, std::uint32_t colour) {
    if (y < 0 || y >= view.height) return;
    // The ends may come in either order and lie outside the view: 600 and -5 in a view 512 wide
    // draw 0 to 511.
    for (std::int32_t x = std::max(std::min(x0, x1), 0); x <= std::min(std::max(x0, x1), view.width - 1); ++x) {
        view.SetPixel(x, y, colour);
    }
}

void VerticalLine(kez::TextureLock& view, std::int32_t x, std::int32_t y0, std::int32_t y1, std::uint32_t colour) {
    if (x < 0 || x >= view.width) return;
    for (std::int32_t y = std::max(std::min(y0, y1), 0); y <= std::min(std::max(y0, y1), view.height - 1); ++y) {
        view.SetPixel(x, y, colour);
    }
}

}  // namespace

std::vector<std::string> OrbiscaApp::PaletteNames() {
    std::vector<std::string> names;
    for (const kez::ResourceEntry& entry : kez::ResourceManager::Instance().Index()) {
        // rfind from position 0 can match only at the start, so this is a prefix test.
        if (entry.type == kez::ResourceTypeTexture && entry.name.rfind("palette", 0) == 0) names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    // unique drops only neighbouring duplicates, so the names must be sorted first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // Added after the sort so that it stays first; lacking the prefix, it cannot be in the list
    // already.
    names.insert(names.begin(), "rainbow");
    return names;
}

// On false the palette keeps its old entries, and `why` holds the end of a sentence that
// BuildPalette prints after the texture's name.
bool OrbiscaApp::SamplePalette(const std::string& name, std::string& why) {
    kez::RefPtr<kez::Texture> source;
    try {
        source = kez::ResourceManager::Instance().GetTexture(name).As<kez::Texture>();
    } catch (const std::exception& error) {
        // A damaged image is reported by the caller, never the end of the run.
        why = std::string("cannot be read (") + error.what() + ")";
        return false;
    }
    if (!source) {
        why = "was not found";
        return false;
    }
    kez::TextureLock view = source->BeginDraw();
    // Entries are read as 32-bit pixels. Without such a row the null pointer makes every entry 0,
    // and the call still returns true, so BuildPalette does not fall back.
    const bool hasRow = view.pixels != nullptr && view.height >= 1 && view.bytesPerPixel == 4;
    SamplePaletteRow(hasRow ? reinterpret_cast<const std::uint32_t*>(view.pixels) : nullptr, view.width,
                     palette.data(), kPaletteSize);
    source->EndDraw();
    return true;
}

void OrbiscaApp::BuildPalette() {
    std::string why;
    if (explorerSettings.palette != "rainbow") {
        if (SamplePalette(explorerSettings.palette, why)) return;
        Console::Print("$2Warning: $0The palette texture \"%s\" %s; \"rainbow\" is used.",
                       explorerSettings.palette.c_str(), why.c_str());
        // The setting follows the palette in use, so the next call goes straight to "rainbow"; it
        // is not saved here.
        explorerSettings.palette = "rainbow";
    }
    if (!SamplePalette("rainbow", why)) {
        // A failed sampling leaves the entries of an earlier palette, so they are cleared.
        palette.fill(0);
        Console::Print("$3Error:$0 The palette texture \"rainbow\" %s; the picture stays black.", why.c_str());
    }
}

kez::RefPtr<kez::Texture> OrbiscaApp::CreateFieldTexture() {
    // One pixel for each point of the field.
    const kez::TextureDesc desc{1, PointField::kSide, PointField::kSide, 0, 8, 0, 0, kez::TextureType2D};
    return kez::ResourceManager::Instance().CreateTexture("orbisca", desc).As<kez::Texture>();
}

std::uint32_t OrbiscaApp::PaletteIndex(std::uint32_t n, std::uint32_t minEscape, std::uint32_t maxEscape) {
    // Needs n >= minEscape and maxEscape > minEscape, or the difference wraps or the divisor is 0.
    // With the range 10 to 20, n = 15 gives the middle entry; n = 20 gives kPaletteSize, one past
    // the end, which the next line brings back to the last entry.
    const std::uint64_t index = static_cast<std::uint64_t>(n - minEscape) * kPaletteSize / (maxEscape - minEscape);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(index, kPaletteSize - 1));
}

// Paints in layers, each over the one before: the colours of the counts, the preview, the frame
// and the selection box. All of them write through the one lock, between BeginDraw and EndDraw.
void OrbiscaApp::DrawOrbisca(kez::Texture& texture, bool withPreview) {
    KEZ_PROFILE_SCOPE("DrawOrbisca");
    kez::TextureLock view = texture.BeginDraw();
    CountSummary summary(colouring == ColouringMode::kHistogram);
    // Points() first brings the grid up to date with the passes' working copy, so the summary sees
    // current counts.
    summary.Add(field.Points().Counts(), PointField::kPoints);
    summary.Finish();
    field.minEscape = summary.Smallest();
    field.maxEscape = summary.Largest();
    ColourPicture(field.Points(), CountColouring(colouring, field.CurrentPlane().formula, palette.data(), kPaletteSize, summary),
                  view);
    if (withPreview && preview.Active()) {
        // The points not yet decided take the picture before the change of view.
        const std::uint32_t* counts = field.Points().Counts();
        for (std::int32_t y = 0; y < std::min(view.height, PointField::kSide); ++y) {
            // The pitch is in bytes and may exceed the width of a row, so each row's start is
            // computed from it.
            auto* row = reinterpret_cast<std::uint32_t*>(view.pixels + static_cast<std::ptrdiff_t>(y) * view.pitch);
            for (std::int32_t x = 0; x < std::min(view.width, PointField::kSide); ++x) {
                const int i = y * PointField::kSide + x;
                // A point is undecided while it has neither escaped nor settled; only those pixels
                // are replaced, so the preview gives way point by point.
                if (!(counts[i] & PointField::kEscaped) && !field.IsSettled(i)) row[x] = preview.At(x, y);
            }
        }
    }
    HorizontalLine(view, 0, 0, view.width - 1, kFrameColour);
    HorizontalLine(view, view.height - 1, 0, view.width - 1, kFrameColour);
    VerticalLine(view, 0, 0, view.height - 1, kFrameColour);
    VerticalLine(view, view.width - 1, 0, view.height - 1, kFrameColour);
    if (dragging) {
        HorizontalLine(view, boxY0, boxX0, boxX1, kBoxColour);
        HorizontalLine(view, boxY1, boxX0, boxX1, kBoxColour);
        VerticalLine(view, boxX0, boxY0, boxY1, kBoxColour);
        VerticalLine(view, boxX1, boxY0, boxY1, kBoxColour);
    }
    texture.EndDraw();
    // Records what this drawing shows, for PictureIsCurrent to compare with later.
    drawnPicture = Showing();
    pictureRedrawn = true;
}

// The field raises escapeRevision when its counts change, so one number stands for all of them.
// The palette and the colouring are not part of the record: a change of those alone goes unnoticed
// by the comparison.
OrbiscaApp::DrawnPicture OrbiscaApp::Showing() const {
    return {true, field.escapeRevision, dragging, boxX0, boxY0, boxX1, boxY1};
}

bool OrbiscaApp::DrawnPicture::operator==(const DrawnPicture& other) const {
    // Box corners count only during a drag, so values left from an earlier one cause no redraw.
    // `dragging` is already known to be equal here, so testing one side is enough.
    return drawn == other.drawn && escapeRevision == other.escapeRevision && dragging == other.dragging &&
           (!dragging || (boxX0 == other.boxX0 && boxY0 == other.boxY0 && boxX1 == other.boxX1 && boxY1 == other.boxY1));
}

bool OrbiscaApp::PictureIsCurrent() const { return drawnPicture == Showing(); }
