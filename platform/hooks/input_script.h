// KEZ_INPUT scripts: lines "<frame> <event> <args>" read at start-up and delivered through the
// SDL event queue before the frame they name, so they take the same paths as real input.
// Internal to platform/.
#pragma once

#include <string>
#include <vector>

namespace platform::script {

enum class EventKind {
    KeyDown, KeyUp,                  // a: DirectInput key code
    MouseMove,                       // a, b: client pixels
    MouseDown, MouseUp,              // a: 0 left, 1 right, 2 middle
    Wheel,                           // a: notches
    WindowMaximize, WindowResize,    // resize: a, b = width, height
    WindowActivate, WindowDeactivate, WindowClose,
    DialogClick, DialogSelect, DialogCheck,  // a: control id; b: index or 0/1
};

struct ScriptEvent {
    long frame = 0;
    EventKind kind = EventKind::KeyDown;
    long a = 0, b = 0;
};

struct ParsedScript {
    std::vector<ScriptEvent> events;  // in frame order, lines of one frame in file order
    std::string error;                // "<file>:<line>: <what is wrong>", empty when the script is good
};

// Reads a script's text; `fileName` only names the file in the error.
ParsedScript ParseInputScript(const std::string& text, const std::string& fileName);

// Loads the script named by KEZ_INPUT, if any. A script that cannot be read or has a bad line
// ends the process with exit code 2 after saying why on stderr.
void LoadScriptFromEnvironment();

// Pushes the scripted events of `frame` into the SDL queue; false when there were none.
bool DeliverScriptedFrame(long frame);

// The scripted actions for the settings dialog (the lines of frame 0), in file order.
std::vector<ScriptEvent> DialogEvents();

}  // namespace platform::script
