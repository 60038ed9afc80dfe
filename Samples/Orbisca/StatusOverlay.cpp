// The explorer's drawing: the picture at (60, 40) and the status, converging, help and probe
// lines around it.
#include "OrbiscaApp.h"

#include "app/Clock.h"
#include "fonts/Font.h"
#include "graphics/KEZD3DEngine.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"
#include "textures/Texture.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::size_t kLineBuffer = 1024;
constexpr d3d9::D3DCOLOR kTextColour = 0xFFFFFFFFu;
constexpr d3d9::D3DCOLOR kHelpColour = 0xFFFF8080u;
constexpr int kTextLeft = 70;

std::string Formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string OrbiscaApp::PointLabel() const { return field.CurrentPlane().julia ? "z0" : "c"; }

std::string OrbiscaApp::ProbeLine(std::int32_t mouseX, std::int32_t mouseY) const {
    const std::int32_t width = fieldTexture ? fieldTexture->desc.width : PointField::kSide;
    const std::int32_t height = fieldTexture ? fieldTexture->desc.height : PointField::kSide;
    const std::int32_t px = mouseX - kImageLeft, py = mouseY - kImageTop;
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
    const std::string shown = CurrentNotice();
    if (!shown.empty()) status += "  [" + shown + "]";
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
        const win32::RECT picture{kImageLeft, kImageTop, kImageLeft + fieldTexture->desc.width,
                                  kImageTop + fieldTexture->desc.height};
        engine.DrawTexturedRect(nullptr, picture, *fieldTexture, 0xFFFFFFFFu);
    }
    kez::RefPtr<kez::Font> font =
        kez::ResourceManager::Instance().FindCached(kez::ResourceTypeFont, "systemFont").As<kez::Font>();
    if (!font) return;

    engine.DrawText(*font, kTextLeft, 3, StatusLine().c_str(), kTextColour, 1.0f);
    engine.DrawText(*font, kTextLeft, 13, ConvergingLine().c_str(), kTextColour, 1.0f);
    const int helpTop = static_cast<int>(engine.presentParams.BackBufferHeight) - 20;
    engine.DrawText(*font, kTextLeft, helpTop, kHelpLine, kHelpColour, 1.0f);
    engine.DrawText(*font, kImageLeft + PointField::kSide + 28, helpTop, kHelpHint, kHelpColour, 1.0f);
    if (showHelp) DrawHelp(engine, *font);
    const std::string probe = ProbeLine(Input::mouseX, Input::mouseY);
    if (!probe.empty()) engine.DrawText(*font, kTextLeft, 23, probe.c_str(), kTextColour, 1.0f);
}

OrbiscaApp::ShownLines OrbiscaApp::Shown() const {
    // The status line without its iteration count, and the count with the probe line (the
    // point's z moves on with the passes).
    return {StatusLineWith("") + '\n' + ConvergingLine() + (showHelp ? "\nhelp" : ""),
            std::to_string(static_cast<long long>(field.iterationCount)) + '\n' + ProbeLine(Input::mouseX, Input::mouseY)};
}

bool OrbiscaApp::FrameChanged() {
    if (pictureRedrawn) return true;
    const ShownLines now = Shown();
    if (now.steady != rendered.steady) return true;
    return now.counting != rendered.counting && Clock::Ticks() - renderedAt >= Clock::TicksPerSec();
}
