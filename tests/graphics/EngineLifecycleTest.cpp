// The engine's device lifecycle: start-up and its failures, resets between windowed and
// fullscreen, the window messages, and the run ending through the quit flag.
#include "graphics/EngineFixture.h"

#include "app/FrameDrivers.h"
#include "app/TestApplication.h"
#include "diagnostics/Console.h"
#include "graphics/EngineSettings.h"
#include "input/Input.h"

#include <stdexcept>

using platform::testing::Fault;

namespace {

// Drives the one shared engine through start-up, resets, window messages and injected platform
// faults, and reads the outcome from its present parameters, the console and the quit flag. The
// first group of tests calls the engine directly on the window that EngineFixture made, while the
// last group runs the program through WinMain and reads its log. Start-up failures surface as
// exceptions, but a failed reset only prints a line and sets g_quitRequested. A fault has to be
// injected before the call it should hit, and it must be cleared or replaced before the next one
// is tried. In console checks GetLine(0) is the newest line and GetLine(1) the one before it.
class EngineLifecycleTest : public EngineFixture {};

// Covers the window's outer frame in screen coordinates, so comparing two of these notices a move
// as well as a change of size.
win32::RECT WindowRect() {
    win32::RECT rect{};
    win32::GetWindowRect(g_hWnd, &rect);
    return rect;
}

bool SameRect(const win32::RECT& a, const win32::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(EngineLifecycleTest, InitSizesTheBackBufferToTheClientArea) {
    Engine().Init();
    // 800 by 600 can only come from the window here: the settings' own size, seen once the engine
    // goes fullscreen, is 640 by 480.
    EXPECT_EQ(Engine().presentParams.BackBufferWidth, 800u);
    EXPECT_EQ(Engine().presentParams.BackBufferHeight, 600u);
    EXPECT_EQ(Engine().presentParams.Windowed, win32::TRUE);
    EXPECT_EQ(Engine().presentParams.BackBufferFormat, d3d9::D3DFMT_X8R8G8B8);
    EXPECT_EQ(Engine().presentParams.AutoDepthStencilFormat, d3d9::D3DFMT_D16);
    EXPECT_TRUE(Engine().backBuffer && Engine().depthStencil && Engine().GetEffectPool());
    auto pixels = BackBuffer();
    EXPECT_EQ(pixels.width, 800);
    EXPECT_EQ(pixels.height, 600);
    EXPECT_EQ(Console::GetLine(1), "Created Direct3D");
    EXPECT_EQ(Console::GetLine(0), "Tried to load effect by name '_sharedFX', but it couldn't be located.")
        << "without data there is no shared effect";
    // A missing shared effect is not fatal: Init has returned without throwing and the pointer is
    // simply null, so code that uses it must allow for that.
    EXPECT_FALSE(Engine().sharedEffect);
}

TEST_F(EngineLifecycleTest, FullscreenAndBackRestoresTheWindow) {
    Engine().Init();
    // Drawing binds the overlay's buffer to the device; a reset must still succeed.
    auto texture = MakeTexture("white", 2, 2, [](int, int) { return 0xFFFFFFFFu; });
    Engine().DrawTexturedRect(nullptr, win32::RECT{0, 0, 2, 2}, *texture, 0xFFFFFFFFu);
    // Taken before the first reset, because the return to windowed mode must bring back this
    // position and size.
    const win32::RECT before = WindowRect();
    Engine().Reset(nullptr, true);
    EXPECT_TRUE(Engine().isFullscreen);
    EXPECT_EQ(Engine().presentParams.BackBufferWidth, 640u) << "the settings' size";
    EXPECT_EQ(Engine().presentParams.BackBufferHeight, 480u);
    EXPECT_EQ(Engine().presentParams.Windowed, win32::FALSE);
    // Reads the device's real surface, where the checks above see only the parameters that were
    // asked for.
    EXPECT_EQ(BackBuffer().width, 640);
    EXPECT_TRUE(Engine().quadBuffer) << "overlay objects are made again";

    Engine().Reset(nullptr, false);
    EXPECT_FALSE(Engine().isFullscreen);
    EXPECT_TRUE(SameRect(WindowRect(), before));
    EXPECT_EQ(Engine().presentParams.BackBufferWidth, 800u);
    EXPECT_EQ(Engine().presentParams.BackBufferHeight, 600u);
    // Reset reports failure through this flag and not by throwing, so a flag still false shows
    // that both switches succeeded.
    EXPECT_FALSE(g_quitRequested);
}

TEST_F(EngineLifecycleTest, WindowMessagesResetOnlyWhenTheyChangeSomething) {
    Engine().Init();
    // Starts at a value no handler is expected to give, so the later check for 0 proves that the
    // handler wrote it.
    win32::LRESULT result = -1;
    // A reset makes the overlay objects again, so the buffer's address serves as a marker: the
    // same address after a message means that no reset took place.
    d3d9::IDirect3DVertexBuffer9* quad = Engine().quadBuffer.get();
    EXPECT_TRUE(Engine().HandleWindowMessage(win32::WM_EXITSIZEMOVE, 0, 0, &result));
    EXPECT_EQ(Engine().quadBuffer.get(), quad) << "a move without a size change resets nothing";

    win32::SetWindowPos(g_hWnd, nullptr, 0, 0, 700, 500, win32::SWP_NOMOVE);
    EXPECT_TRUE(Engine().HandleWindowMessage(win32::WM_EXITSIZEMOVE, 0, 0, &result));
    EXPECT_EQ(Engine().presentParams.BackBufferWidth, 700u);
    EXPECT_EQ(Engine().presentParams.BackBufferHeight, 500u);
    EXPECT_FALSE(Engine().isFullscreen);

    EXPECT_FALSE(Engine().HandleWindowMessage(win32::WM_NCHITTEST, 0, 0, &result)) << "windowed: default";
    EXPECT_TRUE(Engine().HandleWindowMessage(win32::WM_SIZE, win32::SIZE_MAXIMIZED, 0, &result));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Engine().isFullscreen) << "maximising switches to fullscreen";
    // The return value tells whether the engine answered the message itself. Windowed, the hit
    // test goes to default handling; fullscreen, the engine claims the point as client area, which
    // leaves no border to drag.
    EXPECT_TRUE(Engine().HandleWindowMessage(win32::WM_NCHITTEST, 0, 0, &result));
    EXPECT_EQ(result, win32::HTCLIENT);
    // The switch to fullscreen has remade the buffer, so the marker is read afresh before the next
    // comparison.
    quad = Engine().quadBuffer.get();
    EXPECT_TRUE(Engine().HandleWindowMessage(win32::WM_SIZE, win32::SIZE_MAXIMIZED, 0, &result));
    EXPECT_EQ(Engine().quadBuffer.get(), quad) << "maximising while fullscreen does nothing";
}

TEST_F(EngineLifecycleTest, AltEnterTogglesOnceWhileTheKeysAreHeld) {
    Engine().Init();
    Input::keys[kez::key::LeftAlt] = 5;
    Input::keys[kez::key::Return] = 1;
    Engine().HandleFullscreenToggle();
    EXPECT_TRUE(Engine().isFullscreen);
    // The toggle overwrites Return's state and leaves Alt at 5. That is why the second call, with
    // both keys still down, finds no new press.
    EXPECT_EQ(Input::keys[kez::key::Return], Input::Consumed);
    Engine().HandleFullscreenToggle();
    EXPECT_TRUE(Engine().isFullscreen) << "a consumed Return does not toggle again";
    // The key states are static and the fixture's TearDown does not touch them, so without this
    // line later tests would start with Alt held and Return consumed.
    Input::keys[kez::key::LeftAlt] = Input::keys[kez::key::Return] = 0;
}

TEST_F(EngineLifecycleTest, ALostDeviceOrAFailedResetEndsTheRunThroughTheQuitFlag) {
    Engine().Init();
    platform::testing::InjectFault(Fault::DeviceLost);
    Engine().Reset(nullptr, true);
    EXPECT_TRUE(g_quitRequested);
    // Fullscreen was asked for, but the mode flag keeps its old value when the reset is given up.
    EXPECT_FALSE(Engine().isFullscreen);
    EXPECT_EQ(Console::GetLine(0), "$3Error in KEZD3DEngine::Reset: $0TestCooperativeLevel() says device is lost.");

    // Clears the lost-device fault first, since that check comes before the device's own Reset
    // call and would hide the second failure. The quit flag is cleared too, so that the next check
    // sees only the new failure.
    platform::testing::Reset();
    g_quitRequested = false;
    platform::testing::InjectFault(Fault::DeviceReset);
    Engine().Reset(nullptr, false);
    EXPECT_TRUE(g_quitRequested);
    EXPECT_EQ(Console::GetLine(0), "$3Error in KEZD3DEngine::Reset: $0LPDIRECT3DDEVICE9->Reset() failed!");
}

// Records the device broadcasts it receives.
class DeviceWatcher : public kez::Resource {
public:
    explicit DeviceWatcher(std::vector<std::string>& seen) : kez::Resource("watcher", "", kez::ResourceTypeTexture), heard(seen) {}
    void OnLostDevice() override { heard.push_back("lost"); }
    void OnResetDevice() override { heard.push_back("reset"); }

private:
    // Refers to a vector owned by the test, which therefore has to outlive the watcher.
    std::vector<std::string>& heard;
};

TEST_F(EngineLifecycleTest, AResetTellsEveryCachedResourceOfTheLossAndTheRecovery) {
    Engine().Init();
    std::vector<std::string> first, second;
    kez::ResourceManager::Instance().Track(kez::RefPtr<kez::Resource>(new DeviceWatcher(first)));
    kez::ResourceManager::Instance().Track(kez::RefPtr<kez::Resource>(new DeviceWatcher(second)));
    Engine().Reset(nullptr, true);
    // The order matters: Direct3D 9 refuses a reset while resources in the default pool are still
    // held, so they must hear of the loss before it and rebuild after it.
    EXPECT_EQ(first, (std::vector<std::string>{"lost", "reset"}));
    EXPECT_EQ(second, (std::vector<std::string>{"lost", "reset"}));

    // A reset that fails ends the run after the loss, with no recovery.
    platform::testing::InjectFault(Fault::DeviceReset);
    Engine().Reset(nullptr, false);
    EXPECT_EQ(first, (std::vector<std::string>{"lost", "reset", "lost"}));
    // Drops the watchers while the vectors they write to still exist; TearDown would do so only
    // after the test's locals are gone.
    kez::ResourceManager::Instance().ReleaseAll();
}

struct InitFailure {
    Fault fault;
    const char* thrown;    // the exception's text
    const char* reported;  // the last console line
};

TEST_F(EngineLifecycleTest, FatalStartupFailuresReportAndThrow) {
    // Except in the first row, the report is the exception's text between "$3Error:$0 " and a line
    // break, so an empty text gives "$3Error:$0 \n". The first row expects "marker", meaning that
    // Init printed nothing before it threw.
    const std::vector<InitFailure> failures = {
        {Fault::Direct3DCreate, "Direct3DCreate9 failed!", "marker"},
        {Fault::CreateDevice, "IDirect3D9->CreateDevice failed!", "$3Error:$0 IDirect3D9->CreateDevice failed!\n"},
        {Fault::CreateVertexBuffer, "Failed to create 2D overlay quad!", "$3Error:$0 Failed to create 2D overlay quad!\n"},
        {Fault::CreateVertexDeclaration, "Failed to create 2D overlay vertex declaration!",
         "$3Error:$0 Failed to create 2D overlay vertex declaration!\n"},
        {Fault::CreateDynamicVertexBuffer, "Failed to create 2D batch overlay quad!",
         "$3Error:$0 Failed to create 2D batch overlay quad!\n"},
        {Fault::CreateFont, "Failed to create ID3DXFont interface!", "$3Error:$0 Failed to create ID3DXFont interface!\n"},
        {Fault::CreateSprite, "Failed to create ID3DXSprite interface!",
         "$3Error:$0 Failed to create ID3DXSprite interface!\n"},
        {Fault::CreateEffectPool, "Failed to create shared ID3DXEffectPool!",
         "$3Error:$0 Failed to create shared ID3DXEffectPool!\n"},
        {Fault::SetRenderState, "", "$3Error:$0 \n"},
        {Fault::SetTransform, "", "$3Error:$0 \n"},
        {Fault::Clear, "", "$3Error:$0 \n"},
    };
    for (const InitFailure& failure : failures) {
        // Clears away whatever the previous failed Init left half made. It also runs before the
        // first Init, so DeInit must cope with an engine that was never started.
        Engine().DeInit();
        // Printed after DeInit, so that a line from the shutdown cannot be taken for Init's
        // report.
        Console::Print("marker");
        platform::testing::InjectFault(failure.fault);
        try {
            Engine().Init();
            ADD_FAILURE() << "no exception for " << failure.thrown;
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), failure.thrown);
        }
        // Withdraws this fault alone; left in place, it could stop the next Init before the step
        // that round is about.
        platform::testing::InjectFault(failure.fault, false);
        EXPECT_EQ(Console::GetLine(0), failure.reported) << failure.thrown;
    }
}

TEST_F(EngineLifecycleTest, MissingSurfacesAreReportedAndStartUpGoesOn) {
    platform::testing::InjectFault(Fault::GetBackBuffer);
    platform::testing::InjectFault(Fault::GetDepthStencilSurface);
    Engine().Init();
    // A clean start ends with the shared effect's line. Here these two errors come last, so the
    // surfaces are fetched after that attempt, the back buffer first.
    EXPECT_EQ(Console::GetLine(1), "$3Error: $0Could not get the back buffer of D3DDevice.");
    EXPECT_EQ(Console::GetLine(0), "$3Error: $0Could not get the depth/stencil of D3DDevice.");
    EXPECT_FALSE(Engine().backBuffer);
    EXPECT_TRUE(Engine().GetDevice());
}

TEST_F(EngineLifecycleTest, HalFallsBackToSoftwareAndBadSettingsFailCreateDevice) {
    // The flag says whether Init should return without throwing. The fixture's devMode=2 is not
    // passed along, so the last three lines are tried without a device mode being named.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"devMode=1\r\n", true},
        {"devMode=3\r\n", false},
        {"devOrdinal=7\r\n", false},
        {"vpMode=96\r\n", false},
        {"vpMode=0\r\n", false},
    };
    for (const auto& [line, works] : cases) {
        Engine().DeInit();
        testsupport::WriteSettings("bShowAtStartup=0\r\n" + line);
        bool started = true;
        try {
            Engine().Init();
        } catch (const std::exception&) {
            started = false;
        }
        EXPECT_EQ(started, works) << line;
    }
}

// Whole runs: a failed Present or a lost device at a reset ends the run normally; a device
// that cannot be created ends it through the entry point's handler.
class EngineRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFrameState();
        // The log is switched on because these tests judge a run by system.log after WinMain has
        // returned.
        testsupport::WriteSettings("bShowAtStartup=0\r\nbLogFile=1\r\n");
    }
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so the console is closed while the
        // temporary directory still exists.
        Console::DeInit();
        ResetFrameState();
    }
    // Leaves a hook for the application that WinMain will set up, and returns the exit code. Both
    // lambdas copy the frame and the fault, since the inner one is stored in the application and
    // called after the outer one has returned.
    int RunFaultingAtFrame(int frame, std::function<void()> fault) {
        configureNext = [frame, fault](TestApplication& app) {
            app.onFrameMove = [frame, fault](int current) {
                if (current == frame) fault();
            };
        };
        // WinMain takes a pointer to writable characters, which a string literal cannot supply.
        char commandLine[] = "";
        return WinMain(nullptr, nullptr, commandLine, 0);
    }
    testsupport::TempDirectory directory;
};

TEST_F(EngineRunTest, AFailedPresentEndsTheRunWithANormalShutdown) {
    EXPECT_EQ(RunFaultingAtFrame(3, [] { platform::testing::InjectFault(Fault::Present); }), 0);
    // The fault is set while frame 3 moves, so that frame still renders and then fails to present:
    // three moves, three renders and no fourth frame.
    EXPECT_EQ(lastRecord.frames, 3) << "no frame after the one whose present failed";
    EXPECT_EQ(lastRecord.renders, 3);
    std::string log = testsupport::ReadFile("system.log");
    EXPECT_NE(log.find("ID3DDevice9::Present failed!\r\n"), std::string::npos);
    EXPECT_NE(log.find("Console::DeInit> Closing console"), std::string::npos);
}

TEST_F(EngineRunTest, ALostDeviceAtAResetEndsTheRunWithANormalShutdown) {
    EXPECT_EQ(RunFaultingAtFrame(2, [] {
                  platform::testing::InjectFault(Fault::DeviceLost);
                  TheEngine().Reset(nullptr, true);
              }),
              0);
    std::string log = testsupport::ReadFile("system.log");
    // The log holds the text without the "$3" and "$0" marks that GetLine returns for the same
    // message, and ends the line with "\r\n".
    EXPECT_NE(log.find("Error in KEZD3DEngine::Reset: TestCooperativeLevel() says device is lost.\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("Console::DeInit> Closing console"), std::string::npos);
}

TEST_F(EngineRunTest, ADeviceThatCannotBeCreatedEndsTheRunThroughTheHandler) {
    // Set before the run starts, because the device is created ahead of the first frame; the frame
    // callback has nothing to do and the record stays at 0 frames.
    platform::testing::InjectFault(Fault::CreateDevice);
    EXPECT_EQ(RunFaultingAtFrame(1, [] {}), -1);
    EXPECT_EQ(Console::GetLine(0), "Uncaught exception 'IDirect3D9->CreateDevice failed!'!");
    EXPECT_EQ(lastRecord.frames, 0);
}

}  // namespace
