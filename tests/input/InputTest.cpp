// Input through the real DirectInput stand-in: SDL events pushed into the queue are pumped by
// the message loop's PeekMessageA into the devices, then Input::Update reads them.
#include "support/MainWindow.h"
#include "diagnostics/Console.h"
#include "input/Input.h"
#include "testing/platform_testing.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using platform::testing::Fault;

namespace {

constexpr int kLeft = 0, kRight = 1;

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::Reset();
        ResetInputState();
        ASSERT_TRUE(testsupport::CreateMainWindow());
        win32::ShowWindow(g_hWnd, win32::SW_SHOWDEFAULT);  // headless: active at once
        Pump();
    }
    void TearDown() override {
        Input::DeInit();
        g_hWnd = nullptr;
        platform::testing::Reset();
    }
    static void ResetInputState() {
        Input::DeInit();
        Input::directInput.reset();
        std::memset(Input::keys, 0, sizeof Input::keys);
        Input::mouseX = Input::mouseY = Input::prevMouseX = Input::prevMouseY = 0;
        Input::mouseDeltaX = Input::mouseDeltaY = Input::mouseDeltaZ = 0;
        for (int b = 0; b < 3; ++b) Input::mouseButtons[b] = Input::prevMouseButtons[b] = 0;
    }
    // Dispatches every queued message, as the main loop does between frames.
    static void Pump() {
        win32::MSG msg{};
        while (win32::PeekMessageA(&msg, g_hWnd, 0, 0, win32::PM_REMOVE)) {
            win32::DispatchMessageA(&msg);
        }
    }
    static void Key(SDL_Scancode scancode, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = scancode;
        SDL_PushEvent(&event);
    }
    static void Button(Uint8 button, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        SDL_PushEvent(&event);
    }
    static void Motion(int xrel, int yrel) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.xrel = xrel;
        event.motion.yrel = yrel;
        SDL_PushEvent(&event);
    }
    static void Frame() {
        Pump();
        Input::Update();
    }
};

TEST_F(InputTest, InitCreatesAndAcquiresBothDevices) {
    Input::Init();
    EXPECT_TRUE(Input::keyboardAcquired);
    EXPECT_TRUE(Input::mouseAcquired);
}

TEST_F(InputTest, AHeldKeyCountsUpTo127AndStaysThere) {
    Input::Init();
    Key(SDL_SCANCODE_Q, true);
    for (int frame = 1; frame <= 200; ++frame) {
        Frame();
        ASSERT_EQ(Input::keys[kez::key::Q], frame < 127 ? frame : 127) << "frame " << frame;
    }
    EXPECT_TRUE(Input::IsKeyDown(kez::key::Q));
    EXPECT_FALSE(Input::IsKeyPressed(kez::key::Q));
    Key(SDL_SCANCODE_Q, false);
    Frame();
    EXPECT_EQ(Input::keys[kez::key::Q], 0);
}

TEST_F(InputTest, AConsumedKeyStaysConsumedUntilReleased) {
    Input::Init();
    Key(SDL_SCANCODE_F1, true);
    Frame();
    EXPECT_TRUE(Input::IsKeyPressed(kez::key::F1));
    Input::ConsumeKey(kez::key::F1);
    EXPECT_FALSE(Input::IsKeyPressed(kez::key::F1));
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        EXPECT_EQ(Input::keys[kez::key::F1], 255);
        EXPECT_TRUE(Input::IsKeyDown(kez::key::F1));
    }
    Key(SDL_SCANCODE_F1, false);
    Frame();
    EXPECT_EQ(Input::keys[kez::key::F1], 0);
    Key(SDL_SCANCODE_F1, true);
    Frame();
    EXPECT_EQ(Input::keys[kez::key::F1], 1) << "a new press reads 1 again";
}

TEST_F(InputTest, ButtonsAndMotionComeFromTheBufferedEvents) {
    Input::Init();
    Button(SDL_BUTTON_LEFT, true);
    Motion(3, -2);
    Motion(4, 0);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    SDL_PushEvent(&wheel);
    Frame();
    EXPECT_EQ(Input::mouseButtons[kLeft], 128);
    EXPECT_TRUE(Input::IsButtonPressed(kLeft));
    EXPECT_EQ(Input::mouseDeltaX, 7);
    EXPECT_EQ(Input::mouseDeltaY, -2);
    EXPECT_EQ(Input::mouseDeltaZ, 120);

    // A frame without events: no motion, and the button is neither pressed nor released again.
    Frame();
    EXPECT_EQ(Input::mouseDeltaX, 0);
    EXPECT_EQ(Input::mouseDeltaY, 0);
    EXPECT_EQ(Input::mouseDeltaZ, 0);
    EXPECT_TRUE(Input::IsButtonDown(kLeft));
    EXPECT_FALSE(Input::IsButtonPressed(kLeft));
    EXPECT_FALSE(Input::IsButtonReleased(kLeft));

    Button(SDL_BUTTON_LEFT, false);
    Frame();
    EXPECT_TRUE(Input::IsButtonReleased(kLeft));
}

// Presses that come and go between two frames each read as a press in a frame of their own,
// with a frame that shows the key or button up between them.
TEST_F(InputTest, PressesWithinOneFrameAreEachShownInAFrameOfTheirOwn) {
    struct Case {
        const char* what;
        int taps;           // press and release, all before one frame
        bool heldAfter;     // one more press, held
        const char* shown;  // per frame from then: P pressed, D held, U up
    };
    const Case cases[] = {
        {"one tap", 1, false, "PUU"},
        {"three taps", 3, false, "PUPUPUU"},
        {"a tap, then held", 1, true, "PUPDD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Input::Init();
        for (int tap = 0; tap < c.taps; ++tap) {
            Key(SDL_SCANCODE_L, true);
            Key(SDL_SCANCODE_L, false);
            Button(SDL_BUTTON_RIGHT, true);
            Button(SDL_BUTTON_RIGHT, false);
        }
        if (c.heldAfter) {
            Key(SDL_SCANCODE_L, true);
            Button(SDL_BUTTON_RIGHT, true);
        }
        std::string keys, buttons;
        for (std::size_t frame = 0; frame < std::strlen(c.shown); ++frame) {
            Frame();
            keys += Input::IsKeyPressed(kez::key::L) ? 'P' : Input::IsKeyDown(kez::key::L) ? 'D' : 'U';
            buttons += Input::IsButtonPressed(kRight) ? 'P' : Input::IsButtonDown(kRight) ? 'D' : 'U';
        }
        EXPECT_EQ(keys, c.shown);
        EXPECT_EQ(buttons, c.shown);
        ResetInputState();  // every case ends released but the last
    }
}

TEST_F(InputTest, AHeldKeyLetGoAndPressedAgainWithinOneFrameReadsAsANewPress) {
    Input::Init();
    Key(SDL_SCANCODE_Q, true);
    Frame();
    Frame();
    ASSERT_EQ(Input::keys[kez::key::Q], 2);
    Key(SDL_SCANCODE_Q, false);
    Key(SDL_SCANCODE_Q, true);
    Frame();
    EXPECT_EQ(Input::keys[kez::key::Q], 0) << "shown up first";
    Frame();
    EXPECT_TRUE(Input::IsKeyPressed(kez::key::Q));
    Frame();
    EXPECT_EQ(Input::keys[kez::key::Q], 2) << "then held as before";
}

TEST_F(InputTest, TheSystemsRepeatsOfAHeldKeyAreNoPresses) {
    Input::Init();
    Key(SDL_SCANCODE_Q, true);
    Frame();
    for (int repeat = 0; repeat < 3; ++repeat) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = SDL_SCANCODE_Q;
        event.key.repeat = 1;
        SDL_PushEvent(&event);
        Frame();
        EXPECT_EQ(Input::keys[kez::key::Q], repeat + 2);
    }
}

TEST_F(InputTest, AFullBufferLosesTheEventsThatDoNotFit) {
    Input::Init();
    for (int i = 0; i < 20; ++i) Motion(1, 0);
    Frame();
    EXPECT_EQ(Input::mouseDeltaX, 16) << "16 events fit; the overflow still counts as success";
}

TEST_F(InputTest, LostKeyboardInputEndsTheUpdateBeforeTheMouse) {
    Input::Init();
    Button(SDL_BUTTON_LEFT, true);
    Frame();
    ASSERT_EQ(Input::mouseButtons[kLeft], 128);
    Button(SDL_BUTTON_LEFT, false);
    Motion(5, 5);
    platform::testing::InjectFault(Fault::KeyboardInputLost);
    Frame();
    EXPECT_EQ(Input::mouseButtons[kLeft], 128) << "the mouse was not read";
    EXPECT_EQ(Input::prevMouseButtons[kLeft], 0) << "its previous values are those of the last update";
    EXPECT_TRUE(Input::keyboardAcquired) << "re-acquired";
    platform::testing::InjectFault(Fault::KeyboardInputLost, false);
    Frame();
    EXPECT_EQ(Input::mouseButtons[kLeft], 0);
    EXPECT_EQ(Input::mouseDeltaX, 5);
}

TEST_F(InputTest, FocusLossKeepsHeldKeysUntilTheKeyboardIsBack) {
    Input::Init();
    Key(SDL_SCANCODE_UP, true);
    Frame();
    Frame();
    ASSERT_EQ(Input::keys[kez::key::Up], 2);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    Frame();  // the read reports lost input; re-acquiring fails without the focus
    EXPECT_FALSE(Input::keyboardAcquired);
    Frame();
    EXPECT_EQ(Input::keys[kez::key::Up], 2) << "held, and not counted on";
    EXPECT_FALSE(Input::mouseAcquired);

    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&focus);
    Frame();
    EXPECT_TRUE(Input::keyboardAcquired);
    EXPECT_EQ(Input::keys[kez::key::Up], 3);
}

TEST_F(InputTest, MouseMoveMessagesSetOnlyThePosition) {
    Input::Init();
    Input::mouseButtons[kLeft] = 128;
    win32::PostMessageA(g_hWnd, win32::WM_MOUSEMOVE, 0, (32 << 16) | 16);
    Pump();
    EXPECT_EQ(Input::mouseX, 16);
    EXPECT_EQ(Input::mouseY, 32);
    EXPECT_EQ(Input::mouseButtons[kLeft], 128);
    EXPECT_EQ(Input::mouseDeltaX, 0);

    win32::PostMessageA(g_hWnd, win32::WM_MOUSEMOVE, 0, static_cast<win32::LPARAM>(0xFFFFu << 16 | 0x8000u));
    Pump();
    EXPECT_EQ(Input::mouseX, -32768) << "the words are signed";
    EXPECT_EQ(Input::mouseY, -1);
}

// While a button is held the mouse is followed beyond the window: left of and above the client
// area its coordinates are negative, and stay so up to the framework.
TEST_F(InputTest, PositionsLeftOfOrAboveTheWindowAreNegative) {
    Input::Init();
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = -20;
    event.motion.y = -3;
    SDL_PushEvent(&event);
    Pump();
    EXPECT_EQ(Input::mouseX, -20);
    EXPECT_EQ(Input::mouseY, -3);
}

struct InitFailure {
    Fault fault;
    const char* line;
    bool keyboard, mouse;            // which devices exist afterwards
};

TEST_F(InputTest, InitReportsEachFailureAndDevicesThatNeverExistedReadAsUnavailable) {
    const std::vector<InitFailure> failures = {
        {Fault::DirectInputCreate, "$3Error in Input::Init(): $0DirectInput8Create() failed!", false, false},
        {Fault::CreateKeyboard, "$3Error in Input::Init(): $0Could not create Keyboard input device!", false, false},
        {Fault::CreateMouse, "$3Error in Input::Init(): $0Could not create Mouse input device.", true, false},
        {Fault::KeyboardCooperativeLevel, "$2Warning in Input::Init(): $0DIKeyb::SetCooperativeLevel() failed.", true, true},
        {Fault::KeyboardDataFormat, "$2Warning in Input::Init(): $0DIKeyb::SetDataFormat() failed.", true, true},
        {Fault::MouseCooperativeLevel, "$2Warning in Input::Init(): $0DIMouse::SetCooperativeLevel() failed.", true, true},
        {Fault::MouseDataFormat, "$2Warning in Input::Init(): $0DIMouse::SetDataFormat() failed.", true, true},
    };
    for (const InitFailure& failure : failures) {
        ResetInputState();
        Console::Print("marker");
        platform::testing::InjectFault(failure.fault);
        Input::Init();
        platform::testing::InjectFault(failure.fault, false);
        EXPECT_EQ(Console::GetLine(0), failure.line);
        EXPECT_EQ(Console::GetLine(1), "marker") << failure.line;
        EXPECT_EQ(static_cast<bool>(Input::keyboard), failure.keyboard) << failure.line;
        EXPECT_EQ(static_cast<bool>(Input::mouse), failure.mouse) << failure.line;

        Key(SDL_SCANCODE_A, true);
        Button(SDL_BUTTON_LEFT, true);
        Motion(2, 2);
        Frame();
        if (!failure.keyboard) {
            EXPECT_EQ(Input::keys[kez::key::A], 0) << failure.line;
        }
        if (!failure.mouse) {
            EXPECT_EQ(Input::mouseButtons[kLeft], 0) << failure.line;
            EXPECT_EQ(Input::mouseDeltaX, 0) << failure.line;
        }
        Key(SDL_SCANCODE_A, false);
        Button(SDL_BUTTON_LEFT, false);
        Frame();
    }
}

TEST_F(InputTest, AFailedAcquireIsSilentAndRetriedEveryUpdate) {
    platform::testing::InjectFault(Fault::KeyboardAcquire);
    platform::testing::InjectFault(Fault::MouseAcquire);
    Console::Print("marker");
    Input::Init();
    EXPECT_EQ(Console::GetLine(0), "marker");
    EXPECT_FALSE(Input::keyboardAcquired);
    EXPECT_FALSE(Input::mouseAcquired);
    Key(SDL_SCANCODE_R, true);
    Frame();
    EXPECT_EQ(Input::keys[kez::key::R], 0);
    platform::testing::InjectFault(Fault::KeyboardAcquire, false);
    platform::testing::InjectFault(Fault::MouseAcquire, false);
    Frame();
    EXPECT_EQ(Input::keys[kez::key::R], 1);
    EXPECT_TRUE(Input::mouseAcquired);
}

}  // namespace
