/*
 * Builds the application under test and records what the frame drivers do with it.
 * CreateApplication clears lastRecord and passes the new object to configureNext, which installs
 * the hooks that the overrides call. The overrides also write to lastRecord, which outlives the
 * application, so tests read it after the run.
 */
#include "app/TestApplication.h"

#include "app/AppGlobals.h"
#include "app/FrameDrivers.h"
#include "graphics/KEZD3DEngine.h"
#include "input/Input.h"
#include "testing/platform_testing.h"

bool nullApplication = false;
std::function<void(TestApplication&)> configureNext;
TestApplication* lastApplication = nullptr;
ApplicationRecord lastRecord;

kez::KezLibApp* CreateApplication() {
    lastRecord = ApplicationRecord{};
    lastApplication = nullApplication ? nullptr : new TestApplication();
    if (lastApplication != nullptr && configureNext) configureNext(*lastApplication);
    return lastApplication;
}

void TestApplication::Init(std::int32_t argc, char** argv) {
    lastRecord.initCalled = true;
    for (int i = 0; i < argc; ++i) initArguments.push_back(argv[i]);
    if (onInit) onInit();
}

void TestApplication::FrameMove(float timeStep) {
    timeSteps.push_back(timeStep);
    fpsSeen.push_back(fps);
    // Raised before the hook runs, so the first call sees frame 1 and a frame whose hook throws is
    // still counted.
    lastRecord.frames += 1;
    if (onFrameMove) onFrameMove(lastRecord.frames);
}

void TestApplication::Render() {
    renders += 1;
    lastRecord.renders += 1;
    lastRecord.framesRendered.push_back(lastRecord.frames);
}

bool TestApplication::FrameChanged() { return changed ? changed(lastRecord.frames) : true; }

void ResetFrameState() {
    // A run that ended through an exception leaves its devices behind.
    Input::DeInit();
    TheEngine().DeInit();
    platform::testing::Reset();
    g_frameDriver = FrameDriverState{};
    g_quitRequested = false;
    g_appActive = false;
    nullApplication = false;
    configureNext = nullptr;
}
