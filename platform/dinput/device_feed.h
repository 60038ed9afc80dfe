// What the message pump hands the DirectInput stand-in: SDL keyboard and mouse events and the
// main window's focus changes. Internal to platform/.
#pragma once

union SDL_Event;

namespace dinput {

// Keeps the keyboard snapshot and buffers key and mouse events for the acquired devices.
void FeedEvent(const SDL_Event& event);
// A foreground device loses its acquisition when the window loses the focus.
void FeedFocusLost();
// Forgets the keyboard snapshot and buffered events (between test cases).
void ResetFeed();

}  // namespace dinput
