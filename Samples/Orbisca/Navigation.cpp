// View navigation: arrow-key panning that keeps computed points, the zoom keys, reset, the
// right-click zoom-out and the square drag box, and the explorer's further keys and wheel; the
// view stays inside the plane's edge and above the finest view supported, and every change is
// noted in the history of views (Backspace goes back, Shift+Backspace and Ctrl+Y forward). Where doubles resolve the view, a step is computed in doubles
// and the exact view takes the result; from a deep view, the exact view takes the step itself.
#include "OrbiscaApp.h"

#include "DeepFieldSetup.h"

#include "app/Clock.h"
#include "diagnostics/Profiler.h"
#include "input/Input.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

void OrbiscaApp::Navigate() {
    viewLimit.clear();  // shown while a step that meets a limit is asked for
    AdoptDoubleView();
    const View before = CurrentView();
    const Plane planeBefore = field.CurrentPlane();
    const bool shift = Input::IsKeyDown(kez::key::LeftShift) || Input::IsKeyDown(kez::key::RightShift);
    const bool control = Input::IsKeyDown(kez::key::LeftControl) || Input::IsKeyDown(kez::key::RightControl);
    const bool back = Input::IsKeyPressed(kez::key::Back) && !shift;
    const bool forward = (Input::IsKeyPressed(kez::key::Back) && shift) || (Input::IsKeyPressed(kez::key::Y) && control);
    if ((back && ShowFromHistory(&ViewHistory::Back)) || (forward && ShowFromHistory(&ViewHistory::Forward))) {
        PreviewFrom(before, planeBefore);
        return;
    }
    bool stepped = false;  // a change in one go (not a run of pans or of a held zoom key)
    {
        KEZ_PROFILE_SCOPE("Translate");
        int dy = 0, dx = 0;
        if (Input::IsKeyDown(kez::key::Up)) dy -= kPanStep;
        if (Input::IsKeyDown(kez::key::Down)) dy += kPanStep;
        if (Input::IsKeyDown(kez::key::Left)) dx -= kPanStep;
        if (Input::IsKeyDown(kez::key::Right)) dx += kPanStep;
        if (dx != 0 || dy != 0) ShiftView(dx, dy);
    }
    bool rebuild = false;
    // Q and A: the half-extent times or divided by 0.85, where the view allows.
    auto zoomKeyStep = [this, &rebuild](bool in) {
        ExactView next = view;
        if (in) {
            next.ScaleHalfExtent(kZoomFactor);
        } else {
            next.DivideHalfExtent(kZoomFactor);
        }
        if (!ViewAllowed(next)) return;
        ShowView(next);
        rebuild = true;
    };
    if (Input::IsKeyDown(kez::key::Q)) zoomKeyStep(true);
    if (Input::IsKeyDown(kez::key::A)) zoomKeyStep(false);
    const bool zoomKey = rebuild;
    if (Input::IsKeyDown(kez::key::R)) {
        HomeView();
        rebuild = true;
        stepped = true;
    }
    HandleExplorerKeys();
    if (Input::IsButtonPressed(1) && !dragging) {
        // Up to the home scale: z^2 + c's, or a wider home view's.
        const double largest = std::max(kLargestHalfExtent, field.CurrentPlane().HomeView().half);
        if (view.NeedsPerturbation()) {
            ExactView next = view;
            next.ScaleHalfExtent(2);
            next.LimitHalfExtent(largest);
            ShowView(next);
        } else {
            halfExtentX = std::min(halfExtentX * 2, largest);
            halfExtentY = std::min(halfExtentY * 2, largest);
            AdoptDoubleView();
        }
        rebuild = true;
        stepped = true;
    }
    if (Input::IsButtonPressed(0)) {
        dragging = true;
        boxX0 = Layout().PixelX(Input::mouseX);
        boxY0 = Layout().PixelY(Input::mouseY);
    }
    if (dragging && Input::IsButtonDown(1)) dragging = false;  // a right click cancels the drag

    const bool dragActive = dragging;
    if (dragActive) {
        // The box is a square from the first corner towards the mouse.
        boxX1 = Layout().PixelX(Input::mouseX);
        boxY1 = Layout().PixelY(Input::mouseY);
        const int side = std::max(std::abs(boxX1 - boxX0), std::abs(boxY1 - boxY0));
        boxX1 = boxX0 < boxX1 ? boxX0 + side : boxX0 - side;
        boxY1 = boxY0 < boxY1 ? boxY0 + side : boxY0 - side;
    }
    if (!Input::IsButtonDown(0)) {
        if (Input::IsButtonReleased(0) && dragActive && std::abs(boxX1 - boxX0) > 1 &&
            std::abs(boxY1 - boxY0) > 1) {
            if (boxX0 > boxX1) std::swap(boxX0, boxX1);
            if (boxY0 > boxY1) std::swap(boxY0, boxY1);
            if (view.NeedsPerturbation()) {
                ExactView next = view;
                next.ZoomToBox(boxX0, boxY0, boxX1, boxY1);
                if (ViewAllowed(next)) {
                    ShowView(next);
                    rebuild = stepped = true;
                }
            } else {
                const double width = PointField::kSide, height = PointField::kSide;
                const double left = centreX - halfExtentX, top = centreY - halfExtentY;
                const double x0 = (boxX0 * 2 * halfExtentX) / width + left;
                const double x1 = (boxX1 * 2 * halfExtentX) / width + left;
                const double y0 = (boxY0 * 2 * halfExtentY) / height + top;
                const double y1 = (boxY1 * 2 * halfExtentY) / height + top;
                const double boxCentreX = (x1 + x0) * 0.5, boxCentreY = (y1 + y0) * 0.5;
                const double boxHalfX = (x1 - x0) * 0.5, boxHalfY = (y1 - y0) * 0.5;
                // A box reaching far beyond the picture can zoom out as well.
                if (ViewAllowed(ExactView(boxCentreX, boxCentreY, std::max(boxHalfX, boxHalfY)))) {
                    centreX = boxCentreX;
                    centreY = boxCentreY;
                    halfExtentX = boxHalfX;
                    halfExtentY = boxHalfY;
                    AdoptDoubleView();
                    rebuild = stepped = true;
                }
            }
        }
        dragging = false;
    }
    const bool wheeled = WheelZoom(Input::mouseX, Input::mouseY, Input::mouseDeltaZ);
    rebuild = rebuild || wheeled;
    if (rebuild) SetupFieldForView();
    using Change = ViewHistory::Change;
    // A change of plane (F, J) is a step of its own, whatever the view did.
    const bool planeChanged = field.CurrentPlane() != planeBefore;
    const Change change = planeChanged              ? Change::kStep
                          : CurrentView() == before ? Change::kNone
                          : stepped                 ? Change::kStep
                          : wheeled                 ? Change::kWheel
                          : zoomKey                 ? Change::kZoomKey
                                                    : Change::kPan;
    history.Note(before, planeBefore, change, Clock::Ticks(), Clock::TicksPerSec());
    PreviewFrom(before, planeBefore);
}

bool OrbiscaApp::ViewAllowed(const ExactView& next) {
    const std::string limit = next.LimitMet();
    if (limit.empty()) return true;
    viewLimit = limit;
    return false;
}

void OrbiscaApp::ShiftView(int dx, int dy) {
    if (!view.NeedsPerturbation()) {
        const double scale = 1.0 / 512.0;
        // A pan that would leave the plane's edge keeps that axis where it is.
        if (!ViewAllowed(ExactView(centreX + dx * halfExtentX * 2 * scale, centreY, halfExtentX))) dx = 0;
        if (!ViewAllowed(ExactView(centreX, centreY + dy * halfExtentY * 2 * scale, halfExtentY))) dy = 0;
        if (dx == 0 && dy == 0) return;
        centreX += dx * halfExtentX * 2 * scale;
        centreY += dy * halfExtentY * 2 * scale;
        AdoptDoubleView();
    } else {
        ExactView next = view;
        next.Pan(dx, 0);
        if (!ViewAllowed(next)) dx = 0;
        next = view;
        next.Pan(0, dy);
        if (!ViewAllowed(next)) dy = 0;
        if (dx == 0 && dy == 0) return;
        next = view;
        next.Pan(dx, dy);
        ShowView(next);
    }
    if (!field.IsDeep() && !view.NeedsPerturbation()) {
        field.ShiftPoints(dx, dy, centreX - halfExtentX, centreY - halfExtentY, centreX + halfExtentX,
                          centreY + halfExtentY);
    } else if (field.IsDeep() && view.NeedsPerturbation() && ReferenceServes(reference.get(), view, field.CurrentPlane())) {
        FloatExp left, top;
        const ReferenceOrbit& orbit = *field.DeepReference();
        view.OffsetOfGridPoint(0, 0, orbit.PointRe(), orbit.PointIm(), left, top);
        field.ShiftDeepPoints(dx, dy, left, top, GridPointsInSet(view, field.CurrentPlane(), 0, 0));
    } else {
        // The pan crossed into or out of the deep views, or left the reference behind.
        SetupFieldForView();
    }
}
