// The explorer application: the point field over the current view, advanced within a per-frame
// budget of 25 ms and 100 passes.
#pragma once

#include "PointField.h"
#include "app/KezLibApp.h"

#include <cstdint>

class OrbiscaApp : public kez::KezLibApp {
public:
    static constexpr int kMaxPassesPerFrame = 100;
    static constexpr std::uint32_t kBudgetMilliseconds = 25;
    static constexpr int kPanStep = 5;               // image pixels per frame per arrow key
    static constexpr double kZoomFactor = 0.85;      // per frame while Q (or, inverted, A) is held
    static constexpr double kLargestHalfExtent = 1.3;  // after a right-click zoom-out
    static constexpr int kImageLeft = 60, kImageTop = 40;  // the picture's place on screen

    ~OrbiscaApp() override;
    // Sets the home view and fills the field; the command line is ignored.
    void Init(std::int32_t argc, char** argv) override;
    // Navigation, then the iteration budget, then the picture.
    void FrameMove(float timeStep) override;

    // Turns keys and mouse into view changes: pan, zoom keys, reset, right-click zoom-out and
    // the drag box; rebuilds the field when the scale changed.
    void Navigate();
    // Pans by whole pixels (each offset -5 to 5), keeping the points that stay in view.
    void ShiftView(int dx, int dy);
    // Runs passes until 25 ms have gone, 100 passes have run or the field is finished.
    // Returns the number of passes run.
    int RunIterationBudget();

    PointField field;
    double centreX = 0.0, centreY = 0.0;          // view centre in the plane
    double halfExtentX = 0.0, halfExtentY = 0.0;  // half the view's width and height
    bool dragging = false;                        // a zoom box is being dragged
    std::int32_t boxX0 = 0, boxY0 = 0, boxX1 = 0, boxY1 = 0;  // zoom box corners, image pixels

private:
    // Sets the home view: centre (-0.75, 0), half-extents 1.3.
    void HomeView();
    // Rebuilds the field over the current view.
    void SetupFieldForView();
    // The picture is recomposed from the escape counts.
    void ComposePicture() {}
};
