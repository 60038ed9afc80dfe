// An application for frame tests: it records what the frame drivers hand it and can be told to
// throw, to ask for a quit, or to run a step at a given frame.
#pragma once

#include "app/KezLibApp.h"

#include <functional>
#include <string>
#include <vector>

class TestApplication : public kez::KezLibApp {
public:
    void Init(std::int32_t argc, char** argv) override;
    void FrameMove(float timeStep) override;
    void Render() override;
    bool FrameChanged() override;

    std::vector<std::string> initArguments;
    std::vector<float> timeSteps;
    std::vector<float> fpsSeen;
    int renders = 0;
    std::function<void()> onInit;                // runs inside Init
    std::function<void(int frame)> onFrameMove;  // runs inside FrameMove; frames count from 1
    std::function<bool(int frame)> changed;      // FrameChanged; every frame changed without it
};

// What CreateApplication returns next: a new TestApplication, set up by `configureNext`,
// unless `nullApplication` is set. It stays reachable through `lastApplication`.
extern bool nullApplication;
extern std::function<void(TestApplication&)> configureNext;
extern TestApplication* lastApplication;

// Results kept after the application object is destroyed by the shutdown.
struct ApplicationRecord {
    int frames = 0;
    int renders = 0;
    std::vector<int> framesRendered;
    bool initCalled = false;
};
extern ApplicationRecord lastRecord;

// Puts the frame's process-wide state back to how a new process starts: devices released,
// platform reset, frame drivers, loop flags and the factory's settings.
void ResetFrameState();
