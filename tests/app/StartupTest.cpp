// WinMain run in-process: start-up failures and their boxes, uncaught exceptions, the order of
// the log lines of a whole run, and the main loop's handling of an inactive window.
#include "app/AppGlobals.h"
#include "app/FrameDrivers.h"
#include "app/TestApplication.h"
#include "diagnostics/Console.h"
#include "diagnostics/Profiler.h"
#include "graphics/KEZD3DEngine.h"
#include "gui/Window.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"
#include "textures/Texture.h"
#include "support/TempDirectory.h"
#include "support/Settings.h"
#include "testing/platform_testing.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using platform::testing::Fault;
using platform::testing::ShownMessageBoxes;

namespace {

class WinMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFrameState();
        testsupport::WriteSettings("bShowAtStartup=0\r\n");
    }
    void TearDown() override {
        Console::DeInit();
        ResetFrameState();
    }
    int Run() {
        char commandLine[] = "--zoom 2 \"two words\"";
        return WinMain(nullptr, nullptr, commandLine, 0);
    }
    // Every test application quits at `frame` unless told otherwise.
    void QuitAtFrame(int frame) {
        configureNext = [frame](TestApplication& app) {
            app.onFrameMove = [frame](int current) {
                if (current == frame) g_quitRequested = true;
            };
        };
    }
    testsupport::TempDirectory directory;
};

struct StartupFailure {
    Fault fault;
    const char* box;
    const char* systemText;
};

TEST_F(WinMainTest, StartupFailuresShowTheirBoxesAndNeverEnterTheLoop) {
    const std::vector<StartupFailure> failures = {
        {Fault::RegisterClass, "Error!|Failed to Register window class!",
         "Application Error!|Class already exists.\r\n"},
        {Fault::CreateWindow, "Error!|Failed to create main application window!",
         "Application Error!|Not enough memory resources are available.\r\n"},
    };
    for (const StartupFailure& failure : failures) {
        platform::testing::Reset();
        platform::testing::InjectFault(failure.fault);
        QuitAtFrame(1);
        EXPECT_EQ(Run(), 1) << failure.box;
        EXPECT_EQ(ShownMessageBoxes(), (std::vector<std::string>{failure.box, failure.systemText}));
        EXPECT_FALSE(lastRecord.initCalled);
        EXPECT_EQ(lastRecord.frames, 0);
        EXPECT_EQ(g_app, nullptr);
        EXPECT_EQ(g_hWnd, nullptr);
        EXPECT_EQ(Console::GetLine(0), std::string(45, '-')) << "the console is closed as usual";
    }
}

TEST_F(WinMainTest, NullApplicationIsRefused) {
    nullApplication = true;
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(ShownMessageBoxes(), std::vector<std::string>{"Error!|Passed a null application object!"});
    nullApplication = false;
}

TEST_F(WinMainTest, AnEscapingExceptionEndsTheRunWithMinusOne) {
    configureNext = [](TestApplication& app) {
        app.onInit = [] { throw std::runtime_error("broken field"); };
    };
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(Console::GetLine(0), "Uncaught exception 'broken field'!");
    EXPECT_EQ(lastRecord.frames, 0);
}

// The way out after an uncaught error releases what a normal shutdown releases, while the device
// and the window are still there, and closes the log with the error as its last line.
TEST_F(WinMainTest, AnEscapingExceptionReleasesEverythingAndEndsTheLogWithTheError) {
    configureNext = [](TestApplication& app) {
        app.onInit = [] {
            Console::Init(Console::ConsoleFile);
            kez::ResourceManager::Instance().CreateTexture("held", kez::TextureDesc{1, 8, 8, 0, 8, 0, 0, kez::TextureType2D});
        };
        app.onFrameMove = [](int frame) {
            if (frame == 2) throw std::runtime_error("broken frame");
        };
    };
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(lastRecord.frames, 2);
    EXPECT_EQ(g_app, nullptr);
    EXPECT_EQ(g_hWnd, nullptr);
    EXPECT_TRUE(kez::ResourceManager::Instance().Cache().empty());
    const std::string log = testsupport::ReadFile("system.log");
    const std::string last = "Uncaught exception 'broken frame'!\r\n";
    ASSERT_GE(log.size(), last.size());
    EXPECT_EQ(log.substr(log.size() - last.size()), last);
    EXPECT_NE(log.find("Texture::~Texture(\"held\""), std::string::npos) << log;
    // The log is closed: what comes now collects in the pending buffer, not in the file.
    Console::Print("after the run");
    EXPECT_EQ(testsupport::ReadFile("system.log"), log);
}

const kez::ProfilerNode* Child(const kez::ProfilerNode& node, const std::string& name) {
    for (const auto& child : node.children) {
        auto found = kez::ProfilerSystem::NodeNames().find(child->stats.id);
        if (found != kez::ProfilerSystem::NodeNames().end() && found->second == name) return child.get();
    }
    return nullptr;
}

// The frame's profiler scopes nest as the frame runs, and the period rolls over once a second of
// ticks: 60 frames of 1/60 s each on the virtual clock.
TEST_F(WinMainTest, TheFrameProfilesItsStepsAndClosesAPeriodEverySecond) {
    platform::testing::SetVirtualCounter(5 * 10000000ull);
    const kez::ProfilerNode* render = nullptr;
    std::int32_t frameMoveCalls = -1, renderUICalls = -1;
    configureNext = [&](TestApplication& app) {
        app.onFrameMove = [&](int frame) {
            if (frame != 70) return;
            const kez::ProfilerNode* frameMove = Child(kez::ProfilerSystem::Root(), "FrameMove");
            render = Child(kez::ProfilerSystem::Root(), "Render");
            if (frameMove) frameMoveCalls = frameMove->stats.lastCalls;
            const kez::ProfilerNode* renderUI = render ? Child(*render, "RenderUI") : nullptr;
            if (renderUI) renderUICalls = renderUI->stats.lastCalls;
            g_quitRequested = true;
        };
    };
    EXPECT_EQ(Run(), 0);
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(frameMoveCalls, 60) << "frames 1 to 60 make the first whole second";
    EXPECT_EQ(renderUICalls, 60) << "the window tree is drawn inside Render, once a frame";
}

// The frame draws the window tree after the application's Render: a child of the root window
// with a green background is on the back buffer that the next frame starts from.
TEST_F(WinMainTest, TheFrameDrawsTheWindowTree) {
    std::uint32_t inside = 0, outside = 0;
    configureNext = [&](TestApplication& app) {
        app.onInit = [] {
            kez::ResourceManager& manager = kez::ResourceManager::Instance();
            kez::RefPtr<kez::Texture> green =
                manager.CreateTexture("green", kez::TextureDesc{1, 8, 8, 0, 8, 0, 0, kez::TextureType2D}).As<kez::Texture>();
            kez::TextureLock pixels = green->BeginDraw();
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) pixels.SetPixel(x, y, 0xFF00FF00u);
            }
            green->EndDraw();
            manager.CreateWindowResource("rootWindow", "panel", {300, 200, 340, 230, green.get()});
        };
        app.onFrameMove = [&](int frame) {
            if (frame != 3) return;
            platform::testing::BackBufferPixels pixels = platform::testing::ReadBackBuffer(TheEngine().GetDevice());
            inside = pixels.At(320, 215) & 0xFFFFFFu;
            outside = pixels.At(350, 215) & 0xFFFFFFu;
            g_quitRequested = true;
        };
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(inside, 0x00FF00u);
    EXPECT_NE(outside, 0x00FF00u);
}

// Escape closes the main window as its close button does: a normal shutdown.
TEST_F(WinMainTest, EscapeClosesTheWindow) {
    configureNext = [](TestApplication& app) {
        app.onFrameMove = [](int frame) {
            if (frame == 1) {
                SDL_Event press{};
                press.type = SDL_KEYDOWN;
                press.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
                SDL_PushEvent(&press);
            }
            if (frame == 10) g_quitRequested = true;  // a safety net: Escape did nothing
        };
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(lastRecord.frames, 2) << "the frame that sees Escape is the last";
    EXPECT_EQ(Console::GetLine(0), std::string(45, '-'));
}

TEST_F(WinMainTest, AllocConsoleFailureEndsTheRunThroughTheHandler) {
    platform::testing::InjectFault(Fault::AllocConsole);
    configureNext = [](TestApplication& app) {
        app.onInit = [] { Console::Init(Console::ConsoleScreen); };
    };
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(ShownMessageBoxes(), std::vector<std::string>{"Error!|Application failed on AllocConsole()!"});
    EXPECT_EQ(Console::GetLine(0), "Uncaught exception 'AllocConsole() failed!'!");
}

// A frame that would show nothing new is not drawn: the first is, and then only those where the
// application's frame changed, a diagnostic display is shown, the window was exposed or the
// input changed. The skipped frames still take a frame's time on the virtual clock, so the
// frame rate keeps its meaning (and its change is drawn once a second).
TEST_F(WinMainTest, AFrameThatWouldShowNothingNewIsNotDrawn) {
    platform::testing::SetVirtualCounter(5 * 10000000ull);
    float fpsAt100 = 0;
    configureNext = [&](TestApplication& app) {
        app.changed = [](int frame) { return frame == 20; };
        app.onFrameMove = [&](int frame) {
            if (frame == 30) win32::PostMessageA(g_hWnd, win32::WM_PAINT, 0, 0);
            if (frame == 40) g_app->diagnosticMode = 3;
            if (frame == 42) g_app->diagnosticMode = 0;
            if (frame == 50) Input::mouseX += 5;  // as a mouse-move message sets it
            if (frame == 100) {
                fpsAt100 = g_app->fps;
                g_quitRequested = true;
            }
        };
    };
    EXPECT_EQ(Run(), 0);
    // The message and the mouse's move, given in a frame's FrameMove, are seen by the next frame.
    const std::vector<int> expected = {1, 20, 31, 40, 41, 42, 51, 61};
    EXPECT_EQ(lastRecord.framesRendered, expected)
        << "first, changed, exposed, a display shown and hidden, input, the first frame rate";
    EXPECT_NEAR(fpsAt100, 60.0f, 0.5f);
}

TEST_F(WinMainTest, ANormalRunLogsItsStepsInOrder) {
    configureNext = [](TestApplication& app) {
        app.onInit = [] { Console::Init(Console::ConsoleFile); };
        app.onFrameMove = [](int frame) {
            if (frame == 3) g_quitRequested = true;
        };
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(lastRecord.frames, 3);
    EXPECT_EQ(lastRecord.renders, 2) << "the frame that asked to quit is not rendered";

    std::string log = testsupport::ReadFile("system.log");
    const std::vector<std::string> order = {
        "Current working directory: " + directory.Path() + "\r\n",
        "Created Application Object\r\n",
        "Created Window Class\r\n",
        "Created Window\r\n",
        "Initializing application\r\n",
        "Console::Init> Opened console for File Output\r\n",
        "Console::DeInit> Closing console\r\n",
        std::string(45, '-') + "\r\n",
    };
    std::size_t at = 0;
    for (const std::string& line : order) {
        std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line;
        at = found + line.size();
    }
    EXPECT_EQ(at, log.size()) << "the run ends with the dashed line";
}

TEST_F(WinMainTest, InitReceivesTheWholeCommandLineAsItsOneArgument) {
    std::vector<std::string> arguments;
    configureNext = [&arguments](TestApplication& app) {
        app.onInit = [&arguments, &app] { arguments = app.initArguments; };
        app.onFrameMove = [](int) { g_quitRequested = true; };
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(arguments, std::vector<std::string>{"--zoom 2 \"two words\""});
}

void PushWindowEvent(Uint8 kind) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    SDL_PushEvent(&event);
}

// The focus leaves in frame 1 and comes back from another thread 300 ms later, after a flag is
// set: a frame that ran while the window was inactive would see the flag still clear.
TEST_F(WinMainTest, NoFramesRunWhileTheWindowIsInactive) {
    std::atomic<bool> focusReturned{false};
    bool frameTwoAfterFocus = false;
    std::thread focusThread;
    configureNext = [&](TestApplication& app) {
        app.onFrameMove = [&](int frame) {
            if (frame == 1) {
                PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
                focusThread = std::thread([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    focusReturned = true;
                    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
                });
            } else {
                frameTwoAfterFocus = focusReturned;
                g_quitRequested = true;
            }
        };
    };
    EXPECT_EQ(Run(), 0);
    if (focusThread.joinable()) focusThread.join();
    EXPECT_EQ(lastRecord.frames, 2);
    EXPECT_TRUE(frameTwoAfterFocus);
}

}  // namespace
