// Keyboard and mouse: once per frame the keyboard's snapshot becomes key bytes (0 up, 1 pressed
// this frame, 2-127 frames held, 255 consumed) and the mouse's buffered events become button
// states and motion sums; the cursor position comes from the window's mouse-move messages.
// No press is lost between two frames: both devices also buffer their changes, and a key or
// button pressed and let go again before the frame reads as pressed in that frame and released
// in the next; further presses within one frame follow one by one, each after a frame that shows
// the key or button up.
// Depends on the platform's DirectInput stand-in. Main thread only.
#pragma once

#include "app/SharedComPtr.h"
#include "dinput/dinput.h"

#include <cstdint>

namespace kez::key {

// DirectInput codes of the keys the framework and the explorer read.
constexpr int Escape = 0x01;
constexpr int Back = 0x0E;
constexpr int Q = 0x10;
constexpr int R = 0x13;
constexpr int T = 0x14;
constexpr int Y = 0x15;
constexpr int P = 0x19;
constexpr int Return = 0x1C;
constexpr int LeftControl = 0x1D;
constexpr int A = 0x1E;
constexpr int S = 0x1F;
constexpr int F = 0x21;
constexpr int H = 0x23;
constexpr int J = 0x24;
constexpr int L = 0x26;
constexpr int LeftShift = 0x2A;
constexpr int RightShift = 0x36;
constexpr int C = 0x2E;
constexpr int V = 0x2F;
constexpr int LeftAlt = 0x38;
constexpr int F1 = 0x3B;
constexpr int RightControl = 0x9D;
constexpr int Up = 0xC8;
constexpr int Left = 0xCB;
constexpr int Right = 0xCD;
constexpr int Down = 0xD0;

}  // namespace kez::key

class Input {
public:
    static constexpr int KeyCount = 256;
    static constexpr std::uint8_t HeldCeiling = 127;
    static constexpr std::uint8_t Consumed = 255;
    static constexpr std::uint32_t MouseBufferSize = 16;
    static constexpr std::uint32_t KeyBufferSize = 64;
    static constexpr std::uint8_t MostWaitingPresses = 255;
    static constexpr std::int32_t ButtonDown = 128;

    // Creates the DirectInput interface and both devices and acquires them; reports problems.
    static void Init();
    // Refreshes the key bytes, the mouse buttons and the motion sums.
    static void Update();
    // Unacquires and releases both devices.
    static void DeInit();
    // Stores the cursor position from a mouse-move message.
    static void SetMousePosition(std::int32_t x, std::int32_t y);

    // Held, counting the first frame and consumed presses.
    static bool IsKeyDown(int code) { return keys[code] != 0; }
    // Went down since the previous update and not yet consumed.
    static bool IsKeyPressed(int code) { return keys[code] == 1; }
    // Takes the press: no reader sees it again until the key is released.
    static void ConsumeKey(int code) { keys[code] = Consumed; }
    static bool IsButtonDown(int button) { return mouseButtons[button] != 0; }
    static bool IsButtonPressed(int button) {
        return mouseButtons[button] != 0 && prevMouseButtons[button] == 0;
    }
    static bool IsButtonReleased(int button) {
        return mouseButtons[button] == 0 && prevMouseButtons[button] != 0;
    }
    // Whether the last update saw any input: a key or button pressed or released, the mouse moved
    // (by its motion or its position) or its wheel turned.
    static bool ChangedInLastUpdate() { return changedInLastUpdate; }

    static kez::SharedComPtr<dinput::IDirectInput8A> directInput;
    static kez::SharedComPtr<dinput::IDirectInputDevice8A> keyboard;
    static kez::SharedComPtr<dinput::IDirectInputDevice8A> mouse;
    static std::uint8_t keys[KeyCount];
    static bool keyboardAcquired;
    static bool mouseAcquired;
    static std::int32_t mouseX, mouseY;          // client pixels, from mouse-move messages
    static std::int32_t prevMouseX, prevMouseY;  // the position at the start of the last update
    static std::int32_t mouseDeltaX, mouseDeltaY, mouseDeltaZ;  // motion of the last update
    static std::int32_t mouseButtons[3];         // 0 up, 128 down: left, right, middle (as shown)
    static std::int32_t prevMouseButtons[3];

private:
    // Presses that came between two updates and are still to be shown, one an update (at most
    // MostWaitingPresses each), and the buttons' states after their last events.
    static std::uint8_t waitingKeyPresses[KeyCount];
    static std::uint8_t waitingClicks[3];
    static std::int32_t buttonsAfterEvents[3];
    static bool changedInLastUpdate;
    static std::int32_t mouseXAtLastUpdate, mouseYAtLastUpdate;

    // Returns false when the update must end here (keyboard input was lost).
    static bool UpdateKeyboard();
    static void UpdateMouse();
};

// The one input object, handed to the code that reads the input state (GUI windows).
extern Input g_input;
