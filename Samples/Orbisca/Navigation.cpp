// View navigation: arrow-key panning that keeps computed points, the zoom keys, reset, the
// right-click zoom-out and the square drag box.
#include "OrbiscaApp.h"

#include "diagnostics/Profiler.h"
#include "input/Input.h"

#include <algorithm>
#include <cstdlib>

void OrbiscaApp::Navigate() {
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
    if (Input::IsKeyDown(kez::key::Q)) {
        halfExtentX = halfExtentY = halfExtentY * kZoomFactor;
        rebuild = true;
    }
    if (Input::IsKeyDown(kez::key::A)) {
        halfExtentX = halfExtentY = halfExtentY / kZoomFactor;
        rebuild = true;
    }
    if (Input::IsKeyDown(kez::key::R)) {
        HomeView();
        rebuild = true;
    }
    if (Input::IsButtonPressed(1) && !dragging) {
        halfExtentX = std::min(halfExtentX * 2, kLargestHalfExtent);
        halfExtentY = std::min(halfExtentY * 2, kLargestHalfExtent);
        rebuild = true;
    }
    if (Input::IsButtonPressed(0)) {
        dragging = true;
        boxX0 = Input::mouseX - kImageLeft;
        boxY0 = Input::mouseY - kImageTop;
    }
    if (dragging && Input::IsButtonDown(1)) dragging = false;  // a right click cancels the drag

    const bool dragActive = dragging;
    if (dragActive) {
        // The box is a square from the first corner towards the mouse.
        boxX1 = Input::mouseX - kImageLeft;
        boxY1 = Input::mouseY - kImageTop;
        const int side = std::max(std::abs(boxX1 - boxX0), std::abs(boxY1 - boxY0));
        boxX1 = boxX0 < boxX1 ? boxX0 + side : boxX0 - side;
        boxY1 = boxY0 < boxY1 ? boxY0 + side : boxY0 - side;
    }
    if (!Input::IsButtonDown(0)) {
        if (Input::IsButtonReleased(0) && dragActive && std::abs(boxX1 - boxX0) > 1 &&
            std::abs(boxY1 - boxY0) > 1) {
            if (boxX0 > boxX1) std::swap(boxX0, boxX1);
            if (boxY0 > boxY1) std::swap(boxY0, boxY1);
            const double width = PointField::kSide, height = PointField::kSide;
            const double left = centreX - halfExtentX, top = centreY - halfExtentY;
            const double x0 = (boxX0 * 2 * halfExtentX) / width + left;
            const double x1 = (boxX1 * 2 * halfExtentX) / width + left;
            const double y0 = (boxY0 * 2 * halfExtentY) / height + top;
            const double y1 = (boxY1 * 2 * halfExtentY) / height + top;
            centreX = (x1 + x0) * 0.5;
            centreY = (y1 + y0) * 0.5;
            halfExtentX = (x1 - x0) * 0.5;
            halfExtentY = (y1 - y0) * 0.5;
            rebuild = true;
        }
        dragging = false;
    }
    if (rebuild) SetupFieldForView();
}

void OrbiscaApp::ShiftView(int dx, int dy) {
    const double scale = 1.0 / 512.0;
    centreX += dx * halfExtentX * 2 * scale;
    centreY += dy * halfExtentY * 2 * scale;
    field.ShiftPoints(dx, dy, centreX - halfExtentX, centreY - halfExtentY, centreX + halfExtentX,
                      centreY + halfExtentY);
}
