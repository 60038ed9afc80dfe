// AppInit, AppFrameMove and AppRender. The framework's subsystems are written into the named
// attachment functions below, each in its fixed order.
#include "app/FrameDrivers.h"

#include "app/AppGlobals.h"
#include "app/Clock.h"
#include "app/DiagnosticDisplays.h"
#include "app/FrameServices.h"
#include "diagnostics/Profiler.h"
#include "graphics/KEZD3DEngine.h"
#include "gui/Window.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"

FrameDriverState g_frameDriver;

namespace {

const char* const kRootWindow = "rootWindow";

// Before the application's Init: the directory "data", then, each in a suppressed section, the
// system font, the root window and the cursor.
void LoadStartupResources() {
    kez::ResourceManager::Instance().AddDirectory("data");
    RunSuppressed(PreloadSystemFont);
    RunSuppressed([] { kez::ResourceManager::Instance().CreateWindowResource("", kRootWindow, {0, 0, 0, 0, nullptr}); });
    RunSuppressed([] { LoadCursor(*g_app); });
    g_app->cursorVisible = static_cast<bool>(g_app->cursor);
}

// Right after an fps update.
void OnFpsUpdated() { kez::ProfilerSystem::EndPeriod(); }

// Right before the application's FrameMove: the input update.
void BeforeApplicationFrameMove() { Input::Update(); }

// After the application's FrameMove: the root window's update, the diagnostic-display key, the
// quit key.
void AfterApplicationFrameMove() {
    kez::ResourceManager& manager = kez::ResourceManager::Instance();
    if (manager.HasWindowResource(kRootWindow)) manager.FindWindowResource(kRootWindow).As<kez::Window>()->Update(g_input);
    HandleDiagnosticKey(*g_app);
    HandleQuitKey();
}

// First in AppRender: presenting the previous frame.
void PresentPreviousFrame() { TheEngine().PresentFrame(); }

// Before the application's Render: the scene begins.
void BeginFrameScene() { TheEngine().BeginScene(); }

// After the application's Render: the GUI window tree.
void RenderWindowTree() {
    kez::ResourceManager& manager = kez::ResourceManager::Instance();
    if (!manager.HasWindowResource(kRootWindow)) return;
    KEZ_PROFILE_SCOPE("RenderUI");
    manager.FindWindowResource(kRootWindow).As<kez::Window>()->Render(g_overlayRenderer);
}

// The scene ends: last in AppRender, after the "RenderInfo" block (which ends it itself) or
// after a quit request.
void EndFrameScene() { TheEngine().EndScene(); }

}  // namespace

void AppInit(char** commandLine) {
    LoadStartupResources();
    g_app->Init(1, commandLine);
}

void AppFrameMove() {
    FrameDriverState& state = g_frameDriver;
    if (!state.started) {
        state.lastFrameTime = Clock::Ticks();
        state.started = true;
    }
    std::uint32_t now = Clock::Ticks();
    std::uint32_t rate = Clock::TicksPerSec();
    std::uint32_t sinceMark = now - state.fpsMark;
    if (sinceMark >= rate) {
        g_app->fps = static_cast<float>(static_cast<double>(rate) * state.frameCount / sinceMark);
        g_app->framesLastPeriod = static_cast<std::int32_t>(state.frameCount);
        state.frameCount = 0;
        state.fpsMark = now;
        OnFpsUpdated();
    }
    KEZ_PROFILE_SCOPE("FrameMove");
    float timeStep = static_cast<float>(static_cast<double>(now - state.lastFrameTime) / rate);
    BeforeApplicationFrameMove();
    g_app->FrameMove(timeStep);
    if (g_quitRequested) return;
    AfterApplicationFrameMove();
    state.frameCount += 1;
    state.lastFrameTime = now;
}

bool AppFrameMustBeDrawn() {
    const FrameDriverState& state = g_frameDriver;
    return state.redrawRequested || Input::ChangedInLastUpdate() || g_app->diagnosticMode != 0 ||
           state.drawnDiagnosticMode != g_app->diagnosticMode || state.drawnFps != g_app->fps || g_app->FrameChanged();
}

void AppSkipRender() {
    FrameDriverState& state = g_frameDriver;
    if (state.presentPending) {
        PresentPreviousFrame();
        state.presentPending = false;
        return;
    }
    // About a frame at 60 frames a second (on Windows input ends the wait at once).
    constexpr win32::DWORD kFrameMilliseconds = 16;
    win32::MsgWaitForMultipleObjects(0, nullptr, win32::FALSE, kFrameMilliseconds, win32::QS_ALLINPUT);
}

void AppRequestRedraw() { g_frameDriver.redrawRequested = true; }

void AppRender() {
    FrameDriverState& state = g_frameDriver;
    state.redrawRequested = false;
    state.presentPending = true;
    state.drawnFps = g_app->fps;
    state.drawnDiagnosticMode = g_app->diagnosticMode;
    PresentPreviousFrame();
    KEZ_PROFILE_SCOPE("Render");
    BeginFrameScene();
    g_app->Render();
    if (g_quitRequested) {
        EndFrameScene();
        return;
    }
    RenderWindowTree();
    RenderInfoAndEndScene(*g_app);
}
