// The explorer's drawing: the picture at (60, 40) and the status, converging, help and probe
// lines around it.
#include "OrbiscaApp.h"

#include "app/Clock.h"
#include "fonts/Font.h"
#include "graphics/KEZD3DEngine.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"
#include "textures/Texture.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::size_t kLineBuffer = 1024;
constexpr d3d9::D3DCOLOR kTextColour = 0xFFFFFFFFu;
constexpr d3d9::D3DCOLOR kHelpColour = 0xFFFF8080u;
constexpr d3d9::D3DCOLOR kMessageColour = 0xFFFFFF80u;
constexpr int kTextLeft = 70, kTextRightMargin = 8;

// The width of a text in a font, as DrawText advances.
int TextWidth(const kez::Font& font, const std::string& text) {
    int width = 0;
    for (const unsigned char code : text) width += font.charWidth[code] + font.kerning;
    return width;
}

// The text, or where it is wider than `room`, its start and end with "..." between them.
std::string ElidedToWidth(const kez::Font& font, const std::string& text, int room) {
    if (TextWidth(font, text) <= room) return text;
    const std::string dots = "...";
    std::size_t head = 0, tail = 0;
    int used = TextWidth(font, dots);
    // Characters from both ends in turn while they fit.
    while (head + tail < text.size()) {
        const bool fromHead = head <= tail;
        const unsigned char code = static_cast<unsigned char>(fromHead ? text[head] : text[text.size() - 1 - tail]);
        const int advance = font.charWidth[code] + font.kerning;
        if (used + advance > room) break;
        used += advance;
        (fromHead ? head : tail) += 1;
    }
    return text.substr(0, head) + dots + text.substr(text.size() - tail);
}

std::string Formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

PictureLayout OrbiscaApp::Layout() const {
    const d3d9::D3DPRESENT_PARAMETERS& presentation = TheEngine().presentParams;
    return PictureLayout::For(static_cast<int>(presentation.BackBufferWidth), static_cast<int>(presentation.BackBufferHeight));
}

std::string OrbiscaApp::PointLabel() const { return field.CurrentPlane().julia ? "z0" : "c"; }

std::string OrbiscaApp::ProbeLine(std::int32_t mouseX, std::int32_t mouseY) const {
    const std::int32_t width = fieldTexture ? fieldTexture->desc.width : PointField::kSide;
    const std::int32_t height = fieldTexture ? fieldTexture->desc.height : PointField::kSide;
    const PictureLayout layout = Layout();
    const std::int32_t px = layout.PixelX(mouseX), py = layout.PixelY(mouseY);
    if (px < 0 || px >= width || py < 0 || py >= height) return std::string();
    const int index = py * width + px;
    const PointField::PointState state = field.State(index);
    const double zRe = state.zRe, zIm = state.zIm;
    char line[kLineBuffer];
    const ExactView shown = CurrentView();
    if (shown.NeedsMoreDigits()) {
        // c with the digits that tell it from its neighbours.
        std::snprintf(line, sizeof line, ") -> z=(%g,%g) |z|=%g", zRe, zIm, std::sqrt(zRe * zRe + zIm * zIm));
        return PointLabel() + "=(" + shown.GridPointText(px, py, false) + "," + shown.GridPointText(px, py, true) + line;
    }
    const double cRe = halfExtentX * 2 * px / width + (centreX - halfExtentX);
    const double cIm = halfExtentY * 2 * py / height + (centreY - halfExtentY);
    std::snprintf(line, sizeof line, "=(%g,%g) -> z=(%g,%g) |z|=%g", cRe, cIm, zRe, zIm,
                  std::sqrt(zRe * zRe + zIm * zIm));
    return PointLabel() + line;
}

std::string OrbiscaApp::StatusLine() const {
    return StatusLineWith(std::to_string(static_cast<long long>(field.iterationCount)));
}

std::string OrbiscaApp::StatusLineWith(const std::string& iterations) const {
    const ExactView current = CurrentView();
    std::string status;
    if (current.NeedsMoreDigits() || !(halfExtentX >= DBL_MIN)) {
        // The centre with the digits that locate the view to a grid spacing (for the deepest
        // views a thousand of them: no fixed buffer); the zoom from the exact half-extent where
        // a double cannot hold it.
        const std::string zoom = halfExtentX >= DBL_MIN ? Formatted("%g", 1.3 / halfExtentX) : current.ZoomText();
        status = "Center: (" + current.CentreReText(current.LocatingDigits(current.Re())) + "," +
                 current.CentreImText(current.LocatingDigits(current.Im())) + ") Zoom: " + zoom +
                 "x Iterations: " + iterations;
    } else {
        char line[kLineBuffer];
        std::snprintf(line, sizeof line, "Center: (%g,%g) Zoom: %gx Iterations: ", centreX, centreY, 1.3 / halfExtentX);
        status = line + iterations;
    }
    if (const Plane& plane = field.CurrentPlane(); !plane.IsDefault()) {
        status += std::string("  [") + FormulaName(plane.formula);
        if (plane.julia) status += " Julia set of " + plane.juliaReText + " " + plane.juliaImText;
        status += "]";
    }
    if (field.IsDeep()) status += field.IsExtended() ? "  [deep zoom, extended exponent]" : "  [deep zoom]";
    if (explorerSettings.fastMode) status += "  [fast mode]";
    if (colouring != ColouringMode::kRange) status += std::string("  [") + ColouringName(colouring) + " colouring]";
    if (explorerSettings.palette != "rainbow") status += "  [" + explorerSettings.palette + "]";
    if (!viewLimit.empty()) status += "  [" + viewLimit + "]";
    return status;
}

std::string OrbiscaApp::ConvergingLine() const {
    char line[kLineBuffer];
    std::snprintf(line, sizeof line, "Converging: %d (%2.1f%%)", field.convergingCount,
                  static_cast<double>(static_cast<float>(field.convergingCount)) * 100 / PointField::kPoints);
    return line;
}

void OrbiscaApp::Render() {
    rendered = Shown();
    renderedAt = Clock::Ticks();
    pictureRedrawn = false;
    KEZD3DEngine& engine = TheEngine();
    engine.Clear(1.0f);
    if (fieldTexture) {
        const PictureLayout layout = Layout();
        const win32::RECT picture{layout.left, layout.top, layout.left + layout.size, layout.top + layout.size};
        engine.DrawTexturedRect(nullptr, picture, *fieldTexture, 0xFFFFFFFFu);
    }
    kez::RefPtr<kez::Font> font =
        kez::ResourceManager::Instance().FindCached(kez::ResourceTypeFont, "systemFont").As<kez::Font>();
    if (!font) return;

    // Every line stays inside the back buffer: a status line too long for it puts the centre on
    // a line of its own, shortened in the middle (L notes it whole), and the rest with the
    // converging count below; whatever is still too long is shortened in the middle.
    const int width = engine.presentParams.BackBufferWidth > 0 ? static_cast<int>(engine.presentParams.BackBufferWidth) : 800;
    const int height = engine.presentParams.BackBufferHeight > 0 ? static_cast<int>(engine.presentParams.BackBufferHeight) : 600;
    const int room = std::max(0, width - kTextLeft - kTextRightMargin);
    auto draw = [&](int y, const std::string& text, d3d9::D3DCOLOR colour) {
        engine.DrawText(*font, kTextLeft, y, ElidedToWidth(*font, text, room).c_str(), colour, 1.0f);
    };
    const std::string status = StatusLine();
    const std::size_t zoomAt = status.find(") Zoom: ");
    if (TextWidth(*font, status) <= room || zoomAt == std::string::npos) {
        draw(3, status, kTextColour);
        draw(13, ConvergingLine(), kTextColour);
    } else {
        draw(3, status.substr(0, zoomAt + 1), kTextColour);
        draw(13, status.substr(zoomAt + 2) + "  " + ConvergingLine(), kTextColour);
    }
    const std::string probe = ProbeLine(Input::mouseX, Input::mouseY);
    if (!probe.empty()) draw(23, probe, kTextColour);
    const std::string message = CurrentNotice();
    if (!message.empty()) draw(height - 34, message, kMessageColour);
    const int helpTop = height - 20;
    draw(helpTop, kHelpLine, kHelpColour);
    // The hint at its place right of the picture's column, where the window is wide enough.
    const int hintLeft = PictureLayout::kUsualLeft + PointField::kSide + 28;
    if (hintLeft + TextWidth(*font, kHelpHint) <= width - kTextRightMargin) {
        engine.DrawText(*font, hintLeft, helpTop, kHelpHint, kHelpColour, 1.0f);
    }
    if (showHelp) DrawHelp(engine, *font);
}

OrbiscaApp::ShownLines OrbiscaApp::Shown() const {
    // The status line without its iteration count, and the count with the probe line (the
    // point's z moves on with the passes).
    return {StatusLineWith("") + '\n' + ConvergingLine() + '\n' + CurrentNotice() + (showHelp ? "\nhelp" : ""),
            std::to_string(static_cast<long long>(field.iterationCount)) + '\n' + ProbeLine(Input::mouseX, Input::mouseY)};
}

bool OrbiscaApp::FrameChanged() {
    if (pictureRedrawn) return true;
    // Without a new picture or input the lines change only now and then (a message running out,
    // a save finishing, the counts going on): they are looked at ten times a second, since making
    // them every frame would cost a finished view more than its passes do.
    const std::uint32_t ticks = Clock::Ticks();
    if (ticks - linesCheckedAt < Clock::TicksPerSec() / 10) return false;
    linesCheckedAt = ticks;
    const ShownLines now = Shown();
    if (now.steady != rendered.steady) return true;
    // Every two seconds: the frame rate shown changes each second on a real clock and has the
    // frame drawn anyway, which brings the count along; a separate frame for the count would
    // double the drawing of a view where nothing else changes.
    return now.counting != rendered.counting && ticks - renderedAt >= 2 * Clock::TicksPerSec();
}
