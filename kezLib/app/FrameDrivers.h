// The frame drivers the main loop calls: AppInit once, AppFrameMove and AppRender once per
// frame, with the frame-rate measurement and the framework's steps around the application's.
#pragma once

#include "diagnostics/Console.h"

#include <cstdint>
#include <exception>

// Frame-rate bookkeeping, zero before the first frame.
struct FrameDriverState {
    std::uint32_t frameCount = 0;     // frames since the last fps update
    std::uint32_t fpsMark = 0;        // tick value at the last fps update
    std::uint32_t lastFrameTime = 0;  // tick value when the previous AppFrameMove finished
    bool started = false;             // the first AppFrameMove has run
    bool redrawRequested = true;      // the window was exposed, resized or activated (or never drawn)
    bool presentPending = false;      // the last frame drawn is not presented yet
    float drawnFps = -1.0f;           // the frame rate the last drawn frame shows
    std::int32_t drawnDiagnosticMode = 0;  // and the diagnostic display it shows
};
extern FrameDriverState g_frameDriver;

// The framework's optional start-up steps, then the application's Init(1, commandLine).
void AppInit(char** commandLine);
// Frame-rate update, input, the application's FrameMove and the steps after it.
void AppFrameMove();
// Present, scene begin, the application's Render, the overlays, scene end.
void AppRender();
// Whether this frame must be drawn: the window asked for it, the input changed, a diagnostic
// display is shown (or was hidden), the frame rate shown changed, or the application's frame did.
bool AppFrameMustBeDrawn();
// For a frame that is not drawn: presents the last frame drawn where that is still due, else
// waits a frame's time for input (the window keeps its picture meanwhile).
void AppSkipRender();
// Asks for the next frame to be drawn (the window was exposed, resized or activated).
void AppRequestRedraw();

// Runs one optional step: a std::exception thrown inside is logged as a warning and the
// caller goes on.
template <class Step>
void RunSuppressed(Step&& step) {
    try {
        step();
    } catch (const std::exception& error) {
        Console::Print("$2Warning:$0 Exception thrown in suppressed section: %s", error.what());
    }
}
