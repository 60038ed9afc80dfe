// The explorer's keys beyond the first ones: T (fast mode), V (zoom preview), C (colouring), P (palette), L (note
// the location), H (help), S (save the picture, export/SavePicture.cpp), F and J (the plane,
// PlaneKeys.cpp), Backspace (the view before), Shift+Backspace or Ctrl+Y (forward again) and the
// mouse wheel (zoom about the point under the cursor).
#include "OrbiscaApp.h"
#include "export/AppendLine.h"

#include "app/Clock.h"
#include "diagnostics/Console.h"
#include "input/Input.h"

#include <algorithm>
#include <cstdio>

void OrbiscaApp::HandleExplorerKeys() {
    if (Input::IsKeyPressed(kez::key::T)) ToggleFastMode();
    if (Input::IsKeyPressed(kez::key::V)) ToggleZoomPreview();
    if (Input::IsKeyPressed(kez::key::C)) NextColouring();
    if (Input::IsKeyPressed(kez::key::P)) NextPalette();
    if (Input::IsKeyPressed(kez::key::L)) NoteLocation();
    if (Input::IsKeyPressed(kez::key::H)) showHelp = !showHelp;
    if (Input::IsKeyPressed(kez::key::S)) SavePicture();
    if (Input::IsKeyPressed(kez::key::F)) NextFormula();
    if (Input::IsKeyPressed(kez::key::J)) SwitchJulia();
}

void OrbiscaApp::ToggleFastMode() {
    explorerSettings.fastMode = !explorerSettings.fastMode;
    explorerSettings.Save();
}

void OrbiscaApp::ToggleZoomPreview() {
    explorerSettings.zoomPreview = !explorerSettings.zoomPreview;
    explorerSettings.Save();
    if (!explorerSettings.zoomPreview && preview.Active()) {
        preview.Stop();
        drawnPicture = DrawnPicture{};
    }
    ShowNotice(explorerSettings.zoomPreview ? "zoom preview on" : "zoom preview off");
}

void OrbiscaApp::PreviewFrom(const View& before, const Plane& planeBefore) {
    if (field.CurrentPlane() != planeBefore) {
        preview.Stop();  // another plane: the picture before shows nothing of this one
        return;
    }
    if (!explorerSettings.zoomPreview || !fieldTexture || CurrentView() == before) return;
    kez::TextureLock shown = fieldTexture->BeginDraw();
    preview.Start(shown, before, CurrentView());
    fieldTexture->EndDraw();
    drawnPicture = DrawnPicture{};
}

void OrbiscaApp::NextColouring() {
    const auto at = std::find(kColouringModes.begin(), kColouringModes.end(), colouring) - kColouringModes.begin();
    colouring = kColouringModes[static_cast<std::size_t>(at + 1) % kColouringModes.size()];
    explorerSettings.colouring = ColouringName(colouring);
    explorerSettings.Save();
    drawnPicture = DrawnPicture{};
}

void OrbiscaApp::NextPalette() {
    const std::vector<std::string> names = PaletteNames();
    const auto at = static_cast<std::size_t>(std::find(names.begin(), names.end(), explorerSettings.palette) - names.begin());
    // The next palette that can be read; one that cannot is reported and passed over.
    explorerSettings.palette = "rainbow";
    for (std::size_t k = 1; k < names.size() && names[(at + k) % names.size()] != "rainbow"; ++k) {
        const std::string& next = names[(at + k) % names.size()];
        std::string why;
        if (SamplePalette(next, why)) {
            explorerSettings.palette = next;
            break;
        }
        Console::Print("$2Warning: $0The palette texture \"%s\" %s; it is passed over.", next.c_str(), why.c_str());
    }
    if (explorerSettings.palette == "rainbow") BuildPalette();
    explorerSettings.Save();
    drawnPicture = DrawnPicture{};
}

void OrbiscaApp::NoteLocation() {
    // Every digit the view holds (for a double, the 17 that give it back); the form --view reads.
    const std::string location = CurrentView().LocationText() + field.CurrentPlane().NoteText();
    std::string why;
    if (AppendWholeLine(kLocationsFile, location, why)) {
        ShowNotice(std::string("location noted in ") + kLocationsFile);
        Console::Print("Location %s noted in %s.", location.c_str(), kLocationsFile);
    } else {
        ShowNotice(std::string("the location could not be noted in ") + kLocationsFile);
        Console::Print("$3Error:$0 The location could not be noted in %s (%s).", kLocationsFile, why.c_str());
    }
}

void OrbiscaApp::ShowNotice(const std::string& text) {
    notice = text;
    noticeSince = Clock::Ticks();
}

std::string OrbiscaApp::CurrentNotice() const {
    const std::uint64_t shown = static_cast<std::uint64_t>(Clock::Ticks() - noticeSince) * 1000 / Clock::TicksPerSec();
    return shown < kNoticeMilliseconds ? notice : std::string();
}

View OrbiscaApp::CurrentView() const {
    // The doubles may have been set directly since the exact view last changed.
    return DoublesShowView() ? view : ExactView(centreX, centreY, halfExtentY);
}

bool OrbiscaApp::ShowFromHistory(HistoryStep step) {
    View shown;
    Plane plane;
    if (!(history.*step)(CurrentView(), field.CurrentPlane(), shown, plane)) return false;
    if (plane != field.CurrentPlane()) {
        // Across J: the parameter plane's view is the one J would return to.
        if (!plane.julia) parameterView.reset();
        ShowPlane(plane, shown);
        return true;
    }
    ShowView(shown);
    SetupFieldForView();
    return true;
}

bool OrbiscaApp::WheelZoom(std::int32_t mouseX, std::int32_t mouseY, std::int32_t wheel) {
    const PictureLayout layout = Layout();
    const int px = layout.PixelX(mouseX), py = layout.PixelY(mouseY);
    const int notches = wheel / kWheelNotch;
    if (notches == 0 || px < 0 || px >= PointField::kSide || py < 0 || py >= PointField::kSide) return false;
    // The grid point under the cursor stays under the cursor.
    if (view.NeedsPerturbation()) {
        ExactView next = view;
        for (int notch = 0; notch < std::abs(notches); ++notch) {
            next.ZoomAbout(px, py, notches > 0 ? kZoomFactor : 1 / kZoomFactor);
        }
        if (!ViewAllowed(next)) return false;
        ShowView(next);
        return true;
    }
    const double scale = 1.0 / PointField::kSide;
    const int index = py * PointField::kSide + px;
    const double x = field.GridPointRe(index), y = field.GridPointIm(index);
    double half = halfExtentY;
    for (int notch = 0; notch < std::abs(notches); ++notch) half = notches > 0 ? half * kZoomFactor : half / kZoomFactor;
    const double newX = x - px * (2 * half) * scale + half, newY = y - py * (2 * half) * scale + half;
    if (!ViewAllowed(ExactView(newX, newY, half))) return false;
    centreX = newX, centreY = newY;
    halfExtentX = halfExtentY = half;
    AdoptDoubleView();
    return true;
}
