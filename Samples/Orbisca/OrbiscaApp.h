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

    ~OrbiscaApp() override;
    // Sets the home view and fills the field; the command line is ignored.
    void Init(std::int32_t argc, char** argv) override;
    // Navigation, then the iteration budget, then the picture.
    void FrameMove(float timeStep) override;

    // Runs passes until 25 ms have gone, 100 passes have run or the field is finished.
    // Returns the number of passes run.
    int RunIterationBudget();

    PointField field;
    double centreX = 0.0, centreY = 0.0;          // view centre in the plane
    double halfExtentX = 0.0, halfExtentY = 0.0;  // half the view's width and height
    bool dragging = false;                        // a zoom box is being dragged
    std::int32_t boxX0 = 0, boxY0 = 0, boxX1 = 0, boxY1 = 0;  // zoom box corners, image pixels

private:
    // Keys and mouse move the view.
    void Navigate() {}
    // The picture is recomposed from the escape counts.
    void ComposePicture() {}
};
