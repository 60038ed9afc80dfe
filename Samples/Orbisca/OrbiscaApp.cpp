// OrbiscaApp: the home view, the frame's order of work and the iteration budget.
#include "OrbiscaApp.h"

#include "app/Clock.h"
#include "diagnostics/Profiler.h"

kez::KezLibApp* CreateApplication() { return new OrbiscaApp(); }

OrbiscaApp::~OrbiscaApp() = default;

void OrbiscaApp::Init(std::int32_t, char**) {
    centreX = -0.75;
    centreY = 0.0;
    halfExtentX = 1.3;
    halfExtentY = 1.3;
    field.SetupField(-2.05, -1.3, 0.55, 1.3);
    dragging = false;
}

void OrbiscaApp::FrameMove(float) {
    Navigate();
    RunIterationBudget();
    ComposePicture();
}

int OrbiscaApp::RunIterationBudget() {
    const std::uint32_t start = Clock::Ticks();
    const std::uint32_t budget = static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(Clock::TicksPerSec()) * kBudgetMilliseconds / 1000);
    int passes = 0;
    for (;;) {
        if (Clock::Ticks() - start >= budget) break;
        // A freshly set-up field (no iterations yet) always gets passes.
        if (field.convergingCount <= 0 && field.iterationCount != 0) break;
        if (passes == kMaxPassesPerFrame) break;
        KEZ_PROFILE_SCOPE("IterateOrbisca");
        field.IterateOrbisca();
        passes += 1;
    }
    return passes;
}
