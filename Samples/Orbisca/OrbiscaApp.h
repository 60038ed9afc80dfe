// The explorer application: the point field over the current view, advanced within a per-frame
// budget of 25 ms and 100 passes, navigated with keys and mouse, recoloured into the 512 x 512
// picture "orbisca" whenever it changed and shown with its status lines. T switches the fast
// mode, C the colouring mode and P the palette, all kept in the explorer's own settings file;
// F steps through the formulas and J switches between a parameter plane and a Julia set.
#pragma once

#include "Colouring.h"
#include "DeepFieldSetup.h"
#include "DeepPassPacing.h"
#include "ExactView.h"
#include "ExplorerSettings.h"
#include "PaletteImage.h"
#include "PictureLayout.h"
#include "PointField.h"
#include "ReferenceAhead.h"
#include "ViewHistory.h"
#include "ZoomPreview.h"
#include "export/PngFile.h"
#include "app/KezLibApp.h"
#include "resources/RefPtr.h"
#include "textures/Texture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KEZD3DEngine;
namespace kez {
class Font;
}

class OrbiscaApp : public kez::KezLibApp {
public:
    static constexpr int kMaxPassesPerFrame = 100;
    // Fast mode's bound on a frame's passes, far beyond what 25 ms hold while points are live:
    // it keeps a frame finite where the clock stands still between frames (the virtual clock).
    static constexpr int kFastModeMaxPasses = 100000;
    static constexpr std::uint32_t kBudgetMilliseconds = 25;
    static constexpr int kPanStep = 5;                 // image pixels per frame per arrow key
    static constexpr double kZoomFactor = 0.85;        // per frame while Q (or, inverted, A) is held
    static constexpr double kLargestHalfExtent = 1.3;  // after a right-click zoom-out (a wider home view allows more)
    static constexpr int kPaletteSize = kPaletteEntries;
    // The view stays inside the square of this half-size around 0 (A and pans stop at its edge):
    // there six steps of every point stay finite, and so does everything the status shows.
    static constexpr double kOutermostCoordinate = ExactView::kPlaneEdge;
    static constexpr const char* kLocationsFile = "locations.txt";  // where L notes the view
    static constexpr const char* kPicturesFolder = "pictures";      // where S saves the picture
    static constexpr std::uint32_t kNoticeMilliseconds = 3000;       // a notice stays this long
    static constexpr std::int32_t kWheelNotch = 120;                 // wheel units a notch
    static constexpr const char* kHelpHint = "H: all keys";  // right of the help line
    static constexpr const char* kHelpLine =
        "Arrows: Translate, Mouse Left Drag: Zoom in, Mouse Right: Zoom out, R: Reset";

    // Reference values computed at a time while the passes wait for them.
    static constexpr std::size_t kReferenceChunk = 64;
    // The longest period a new reference's nucleus is looked for with: the search falls in a frame.
    static constexpr std::uint32_t kLongestNucleusPeriodInFrames = 2000;

    ~OrbiscaApp() override;
    // Palette, picture texture, the view (the home view, or the one given with --view) and its
    // field. The command line itself was read before start-up (ExplorerOptions).
    void Init(std::int32_t argc, char** argv) override;
    // Writes the field dump where KEZ_DUMP names a file.
    void DeInit() override;
    // The field dump (FieldDump.cpp) into `path`; false where it could not be written.
    bool WriteFieldDump(const std::string& path) const;
    // Navigation, then the iteration budget, then the picture if anything in it changed.
    void FrameMove(float timeStep) override;
    // The picture (at (60, 40) in the default window; PictureLayout.h) and the status,
    // converging, message, help and probe lines.
    void Render() override;
    // Where the picture is in the back buffer.
    PictureLayout Layout() const;
    // Whether the frame is to be drawn again: the picture was drawn again (points escaped), or a
    // line changed other than by the passes counting on. The iteration count and the probed
    // point's z alone are drawn every two seconds (and with the frame rate, which the frame
    // drivers draw when it changes, each second on a real clock), so that a view whose
    // remaining points iterate on without escaping costs no drawing; input has the frame drawn
    // anyway.
    bool FrameChanged() override;

    // Turns keys and mouse into view changes: pan, zoom keys, reset, right-click zoom-out and
    // the drag box; rebuilds the field when the scale changed. T switches the fast mode, C and
    // P step through the colouring modes and the palettes.
    void Navigate();
    // Pans by whole pixels (each offset -5 to 5), keeping the points that stay in view.
    void ShiftView(int dx, int dy);
    // Runs passes until 25 ms have gone, 100 passes have run or the field is finished (every
    // point escaped, or the pass counts full). A deep field's reference is extended, within the
    // same time, as far as the next pass needs it. In fast mode the 100 passes bound only a frame
    // with no point left to iterate (all escaped or settled), and kFastModeMaxPasses any other.
    // Returns the number of passes run.
    int RunIterationBudget();
    // T, C, P, L, H, S, F and J.
    void HandleExplorerKeys();
    // F: the parameter plane of the next formula at its home view; the formula is kept in the
    // explorer's settings.
    void NextFormula();
    // J: from a parameter plane, the Julia set of the c under the mouse (of the view's centre
    // where the mouse is not over the picture) at its home view; from a Julia set, the parameter
    // plane at the view J left (its home view where the explorer started in the Julia set).
    // Says why where the c lies too far out for a Julia set.
    void SwitchJulia();
    // Shows `next` in `nextPlane` and sets the field up there.
    void ShowPlane(const Plane& nextPlane, const ExactView& next);
    // Switches the fast mode and saves the explorer's settings.
    void ToggleFastMode();
    // The next colouring mode, or the next palette; each redraws the picture and saves the
    // explorer's settings.
    void NextColouring();
    void NextPalette();
    // The palettes to choose from: "rainbow", then every texture whose name starts with
    // "palette", by name.
    static std::vector<std::string> PaletteNames();
    // Appends the view as "RE IM HALF" (centre and half-extent, every digit a double has),
    // followed by " formula NAME" and " julia RE IM" where the plane is not the default, to
    // "locations.txt" and says so.
    void NoteLocation();
    // Saves the picture as shown in "pictures/orbisca-NNNN.png" (the first free number) with
    // PictureText in its text chunks, and says so; returns the path, empty when it failed.
    std::string SavePicture();
    // The view, the iterations, the kernel, the colouring and the palette, as text chunks.
    PngFile::TextChunks PictureText() const;
    // Shows a line of text on the status line for a few seconds.
    void ShowNotice(const std::string& text);
    std::string CurrentNotice() const;
    View CurrentView() const;
    // Shows `next`: the exact view and its roundings.
    void ShowView(const ExactView& next);
    // Rebuilds the field over the current view: directly where doubles resolve it, otherwise as
    // differences from a reference (the current one where it serves).
    void SetupFieldForView();
    // Shows the view that `step` (ViewHistory::Back or ::Forward) takes from the history, in its
    // plane; false when there is none that way.
    using HistoryStep = bool (ViewHistory::*)(const View&, const Plane&, View&, Plane&);
    bool ShowFromHistory(HistoryStep step);
    // V: the zoom preview on or off (kept in orbisca.ini).
    void ToggleZoomPreview();
    // After a frame's navigation: with the zoom preview on and the view changed within its plane,
    // the picture shown so far is kept to draw the new view's undecided points from.
    void PreviewFrom(const View& before, const Plane& planeBefore);
    // Zooms 15 % a notch of `wheel` (in, for a wheel turned away) about the grid point under the
    // mouse at client (mouseX, mouseY), which stays under it; false where the mouse is not
    // over the picture, the wheel turned less than a notch or the view would meet a limit.
    bool WheelZoom(std::int32_t mouseX, std::int32_t mouseY, std::int32_t wheel);
    // The help overlay's lines: every key and mouse action.
    static const std::vector<std::string>& HelpLines();
    // Draws them over the picture.
    void DrawHelp(KEZD3DEngine& engine, const kez::Font& font);

    // Samples the palette from the top row of the chosen palette texture ("rainbow" unless
    // another was chosen, and where the chosen one is missing); 0 where it cannot.
    void BuildPalette();
    // Samples the top row of the palette texture `name` into the palette; false where it is not
    // there or cannot be read, with `why` ("was not found", "cannot be read (...)").
    bool SamplePalette(const std::string& name, std::string& why);
    // Creates the 512 x 512 picture texture "orbisca".
    kez::RefPtr<kez::Texture> CreateFieldTexture();
    // Recolours the picture from the escape counts, with its white frame and the zoom box.
    void DrawOrbisca(kez::Texture& texture, bool withPreview = true);
    // Whether the picture already shows what DrawOrbisca would draw now: no point's escape
    // state and no part of the zoom box changed since it last drew.
    bool PictureIsCurrent() const;
    // The palette entry of escape count n between the smallest and largest count present.
    static std::uint32_t PaletteIndex(std::uint32_t n, std::uint32_t minEscape, std::uint32_t maxEscape);
    // What a grid point is called in the probe line: "c", or in a Julia set "z0" (the orbit's start).
    std::string PointLabel() const;
    // The probe line for the mouse at client (x, y); empty when it is not over the picture.
    std::string ProbeLine(std::int32_t mouseX, std::int32_t mouseY) const;
    // The top status line: centre (with the digits that locate the view to a grid spacing), zoom
    // and iterations, "[deep zoom]" for a deep field, "[fast mode]" while it is on, the
    // colouring mode, the palette and the plane (formula and Julia constant) where they are not
    // the first ones, and the limit the view has met, if any. Messages (saved, noted, errors)
    // have a line of their own above the help line (CurrentNotice).
    std::string StatusLine() const;
    // The line with the number and share of points still converging.
    std::string ConvergingLine() const;

    std::array<std::uint32_t, kPaletteSize> palette{};  // colours by normalised escape count
    kez::RefPtr<kez::Texture> fieldTexture;             // the picture, "orbisca"
    PointField field;
    DeepPassPacing deepPacing;  // how many passes a deep field runs in one call (RunIterationBudget)
    ExactView view;                               // the view shown
    // The view's roundings: centre in the plane, half the view's width and height. A step
    // computed in doubles may leave the two half-extents a rounding apart; the exact view
    // takes the height's.
    double centreX = 0.0, centreY = 0.0;
    double halfExtentX = 0.0, halfExtentY = 0.0;
    std::shared_ptr<ReferenceOrbit> reference;    // the deep views' reference orbit, while it serves
    ReferencePoint referencePoint = ReferencePoint::kNucleus;  // where a new one is taken
    ReferenceAhead referenceAhead;                // the next one, taken on a worker while zooming in
    FloatExp deepHalfExtent;                      // the last deep set-up's half-extent (0: none)
    std::string viewLimit;                        // the limit the last refused view change met
    bool dragging = false;                        // a zoom box is being dragged
    std::int32_t boxX0 = 0, boxY0 = 0, boxX1 = 0, boxY1 = 0;  // zoom box corners, image pixels
    ExplorerSettings explorerSettings;            // "orbisca.ini"
    ColouringMode colouring = ColouringMode::kRange;
    ViewHistory history;                          // the views Backspace goes back to, and forward
    ZoomPreview preview;                          // V: the picture before a change of view
    std::unique_ptr<ExactView> parameterView;     // the view of the parameter plane J left
    bool showHelp = false;                        // H: the help overlay is shown
    kez::RefPtr<kez::Texture> helpShade;          // the overlay's backing, made when first shown
    std::string notice;                           // a line for the status, shown a while
    std::uint32_t noticeSince = 0;                // clock ticks when it was shown

private:
    // What the picture last showed: the field's escape revision and the zoom box.
    struct DrawnPicture {
        bool drawn = false;
        std::uint64_t escapeRevision = 0;
        bool dragging = false;
        std::int32_t boxX0 = 0, boxY0 = 0, boxX1 = 0, boxY1 = 0;
        bool operator==(const DrawnPicture& other) const;
    };
    DrawnPicture Showing() const;
    DrawnPicture drawnPicture;
    // The text Render draws: what changes only with the view, the settings and escapes (and the
    // help overlay's state), and what the passes count on (the iteration count, the probe line).
    struct ShownLines {
        std::string steady, counting;
    };
    ShownLines Shown() const;
    // The status line with the given iteration count.
    std::string StatusLineWith(const std::string& iterations) const;
    // What the last frame drawn showed, and when; whether the picture was drawn again since.
    ShownLines rendered;
    std::uint32_t renderedAt = 0;
    std::uint32_t linesCheckedAt = 0;  // when FrameChanged last made the lines
    bool pictureRedrawn = true;

    // Whether a view is inside the plane's edge (every number of it finite) and no finer than
    // the finest supported; otherwise notes which limit it met.
    bool ViewAllowed(const ExactView& next);
    // Sets the plane's home view: for z^2 + c centre (-0.75, 0), half-extents 1.3.
    void HomeView();
    // Takes the double view into the exact one where they differ (the doubles were set directly).
    void AdoptDoubleView();
    // Whether the doubles are the exact view's roundings.
    bool DoublesShowView() const;
};
