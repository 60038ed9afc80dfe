// The mapping between SDL scancodes and DirectInput key codes (the DIK_ numbering) for the
// whole standard keyboard. Internal to platform/.
#pragma once

#include <SDL2/SDL_scancode.h>

namespace dinput {

// The DirectInput code of an SDL scancode; 0 when the key has none.
int KeyCodeFromScancode(SDL_Scancode scancode);
// The SDL scancode of a DirectInput code; SDL_SCANCODE_UNKNOWN when it names no key.
SDL_Scancode ScancodeFromKeyCode(int keyCode);

}  // namespace dinput
