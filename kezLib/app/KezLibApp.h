// The application base class: an application fills in Init, FrameMove, Render and DeInit, and
// the frame drivers call them. CreateApplication is the application's factory.
#pragma once

#include "resources/RefPtr.h"
#include "textures/Texture.h"

#include <cstdint>

namespace kez {

class KezLibApp {
public:
    virtual ~KezLibApp();
    // Once, after the framework's start-up; argv[0] is the whole command line.
    virtual void Init(std::int32_t argc, char** argv);
    // Not called by the framework; for applications' own use.
    virtual void Notify(std::int32_t a, std::int32_t b);
    // Once per frame with the seconds since the previous frame.
    virtual void FrameMove(float timeStep);
    // Once per frame, between the scene's begin and end (not for a frame that is not drawn).
    virtual void Render();
    // After FrameMove: whether Render would draw anything different from what it drew last. The
    // frame drivers draw (and present) no frame while nothing on screen changes: no input, no
    // diagnostic display, no new frame rate, no exposure, and this false. By default every
    // frame is drawn.
    virtual bool FrameChanged();
    // Once, at shutdown, before the destructor.
    virtual void DeInit();

    float fps = 0.0f;                  // frames per second over the last completed period
    std::int32_t framesLastPeriod = 0;  // frames counted in the last completed period
    std::int32_t diagnosticMode = 0;    // 0 none, 1 profiler tree, 2 profiler list, 3 console, 4 resources
    bool cursorVisible = true;          // whether the software cursor is drawn
    RefPtr<Texture> cursor;             // the cursor image
};

}  // namespace kez

// Creates the application object; written by the application.
kez::KezLibApp* CreateApplication();
