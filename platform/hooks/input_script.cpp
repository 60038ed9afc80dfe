// Reading KEZ_INPUT scripts and turning their lines into SDL events.
#include "hooks/input_script.h"

#include "dinput/scancodes.h"
#include "win32/platform_state.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace platform::script {
namespace {

// A script of a whole week's frames, an event in each, stays well below this.
constexpr std::size_t kLargestScript = 64u << 20;

// A line that cannot be read; its text says why.
struct BadLine {
    // Holds the reason alone; ParseInputScript puts the file name and line number in front of it.
    std::string what;
};

// Splits a line into words at once and hands them out from left to right. Word, Number and End
// throw BadLine when the line does not fit, so ReadEvent can read straight through without
// checking each result. The expected text a caller passes in becomes part of the error message.
class LineReader {
public:
    explicit LineReader(const std::string& line) {
        // Everything from the first # is a comment. Without one, find returns npos and substr
        // takes the whole line.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        while (words >> word) tokens.push_back(word);
    }
    bool Empty() const { return tokens.empty(); }
    bool Done() const { return next == tokens.size(); }

    std::string Word(const char* expected) {
        if (Done()) throw BadLine{std::string("expected ") + expected + " at the end of the line"};
        return tokens[next++];
    }
    long Number(const char* expected, long low, long high) {
        std::string word = Word(expected);
        // strtol reports a number out of range through errno but does not clear it on success, so
        // an old ERANGE would be mistaken for a new one.
        errno = 0;
        char* end = nullptr;
        // The base is chosen here because strtol's base 0 would read a leading zero as octal; this
        // way 010 is ten. A sign before 0x is refused, since decimal parsing of -0x10 stops at the
        // x.
        bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
        long value = std::strtol(word.c_str(), &end, hex ? 16 : 10);
        // A word without digits leaves end at its first character, so the test of *end refuses
        // both abc and 12ab.
        if (word.empty() || *end != '\0' || errno == ERANGE) {
            throw BadLine{std::string("expected ") + expected + ", found '" + word + "'"};
        }
        if (value < low || value > high) {
            throw BadLine{std::string(expected) + " must be from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", not " + word};
        }
        return value;
    }
    void End() {
        if (!Done()) throw BadLine{"unexpected '" + tokens[next] + "' at the end of the line"};
    }

private:
    std::vector<std::string> tokens;
    std::size_t next = 0;
};

// With positions limited to this value on both sides of zero, the difference of two of them in
// Push is at most 131070 and fits an Sint32.
constexpr long kCoordinateLimit = 65535;

// Turns a line such as "12 mouse move 100 50" into frame 12, MouseMove, a 100 and b 50. What a and
// b carry depends on the kind: a is a key code, button, wheel delta, x, width or control id, and b
// is a y, height, item index or check state. Kinds without arguments leave them untouched.
ScriptEvent ReadEvent(LineReader& reader) {
    ScriptEvent event;
    event.frame = reader.Number("a frame number", 0, std::numeric_limits<int>::max());
    std::string what = reader.Word("an event");
    if (what == "key") {
        std::string direction = reader.Word("'down' or 'up'");
        if (direction != "down" && direction != "up") throw BadLine{"'key' takes 'down' or 'up', not '" + direction + "'"};
        event.kind = direction == "down" ? EventKind::KeyDown : EventKind::KeyUp;
        event.a = reader.Number("a key code", 1, 255);
        // The range check alone is not enough, as a number within it may still name no key.
        // Refusing it here gives the script's author a line number and spares Push the unknown
        // scancode.
        if (dinput::ScancodeFromKeyCode(static_cast<int>(event.a)) == SDL_SCANCODE_UNKNOWN) {
            throw BadLine{"key code " + std::to_string(event.a) + " names no key"};
        }
    } else if (what == "mouse") {
        std::string action = reader.Word("'move', 'down' or 'up'");
        if (action == "move") {
            event.kind = EventKind::MouseMove;
            event.a = reader.Number("an x position", -kCoordinateLimit, kCoordinateLimit);
            event.b = reader.Number("a y position", -kCoordinateLimit, kCoordinateLimit);
        } else if (action == "down" || action == "up") {
            event.kind = action == "down" ? EventKind::MouseDown : EventKind::MouseUp;
            event.a = reader.Number("a mouse button", 0, 2);
        } else {
            throw BadLine{"'mouse' takes 'move', 'down' or 'up', not '" + action + "'"};
        }
    } else if (what == "wheel") {
        event.kind = EventKind::Wheel;
        event.a = reader.Number("a wheel delta", -1000, 1000);
    } else if (what == "window") {
        std::string action = reader.Word("a window action");
        if (action == "maximize") {
            event.kind = EventKind::WindowMaximize;
        } else if (action == "resize") {
            event.kind = EventKind::WindowResize;
            event.a = reader.Number("a width", 1, 16384);
            event.b = reader.Number("a height", 1, 16384);
        } else if (action == "activate") {
            event.kind = EventKind::WindowActivate;
        } else if (action == "deactivate") {
            event.kind = EventKind::WindowDeactivate;
        } else if (action == "close") {
            event.kind = EventKind::WindowClose;
        } else {
            throw BadLine{"unknown window action '" + action + "'"};
        }
    } else if (what == "dialog") {
        std::string action = reader.Word("'click', 'select' or 'check'");
        if (action == "click") {
            event.kind = EventKind::DialogClick;
        } else if (action == "select") {
            event.kind = EventKind::DialogSelect;
        } else if (action == "check") {
            event.kind = EventKind::DialogCheck;
        } else {
            throw BadLine{"unknown dialog action '" + action + "'"};
        }
        event.a = reader.Number("a control id", 0, 65535);
        if (event.kind == EventKind::DialogSelect) event.b = reader.Number("an index", 0, 65535);
        if (event.kind == EventKind::DialogCheck) event.b = reader.Number("a check state", 0, 1);
    } else {
        throw BadLine{"unknown event '" + what + "'"};
    }
    reader.End();
    // Keeping frame 0 for dialog events alone lets DialogEvents select by frame number without
    // looking at the kind.
    bool dialog = event.kind == EventKind::DialogClick || event.kind == EventKind::DialogSelect ||
                  event.kind == EventKind::DialogCheck;
    if (dialog && event.frame != 0) throw BadLine{"dialog events belong to frame 0"};
    if (!dialog && event.frame == 0) throw BadLine{"frame 0 is only for dialog events; frames count from 1"};
    return event;
}

// Filled by LoadScriptFromEnvironment and read by DeliverScriptedFrame and DialogEvents. It stays
// empty when no script is given, and both then have nothing to hand out.
std::vector<ScriptEvent>& LoadedEvents() {
    static std::vector<ScriptEvent> events;
    return events;
}

// Scripts count left, right, middle as 0, 1, 2, while SDL puts middle before right. ReadEvent
// admits no other number, so the default case is button 2.
Uint8 SdlButton(long button) {
    switch (button) {
        case 0: return SDL_BUTTON_LEFT;
        case 1: return SDL_BUTTON_RIGHT;
        default: return SDL_BUTTON_MIDDLE;
    }
}

void PushWindowEvent(SDL_Window* window, Uint8 kind, int data1 = 0, int data2 = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(window);
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    // SDL copies the event into its queue, so the local variable may go out of scope.
    SDL_PushEvent(&event);
}

void Push(const ScriptEvent& scripted, SDL_Window* window) {
    // A script gives positions only, so the relative motion is worked out from the last one,
    // starting at 0, 0. Moves to 100 50 and then 90 60 give relative motions of 100, 50 and -10,
    // 10. Button events reuse the position, as they have none of their own.
    static int lastX = 0, lastY = 0;
    SDL_Event event{};
    Uint32 windowId = SDL_GetWindowID(window);
    switch (scripted.kind) {
        case EventKind::KeyDown:
        case EventKind::KeyUp:
            event.type = scripted.kind == EventKind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.windowID = windowId;
            event.key.state = scripted.kind == EventKind::KeyDown ? SDL_PRESSED : SDL_RELEASED;
            // Only the scancode is filled in; keysym.sym stays 0, so code that tests the key
            // symbol does not recognize these keys. repeat also stays 0, which makes FeedEvent
            // buffer each scripted press as a real change.
            event.key.keysym.scancode = dinput::ScancodeFromKeyCode(static_cast<int>(scripted.a));
            SDL_PushEvent(&event);
            break;
        case EventKind::MouseMove:
            event.type = SDL_MOUSEMOTION;
            event.motion.windowID = windowId;
            event.motion.x = static_cast<Sint32>(scripted.a);
            event.motion.y = static_cast<Sint32>(scripted.b);
            event.motion.xrel = event.motion.x - lastX;
            event.motion.yrel = event.motion.y - lastY;
            lastX = event.motion.x;
            lastY = event.motion.y;
            SDL_PushEvent(&event);
            break;
        case EventKind::MouseDown:
        case EventKind::MouseUp:
            event.type = scripted.kind == EventKind::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.windowID = windowId;
            event.button.button = SdlButton(scripted.a);
            event.button.state = scripted.kind == EventKind::MouseDown ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = lastX;
            event.button.y = lastY;
            SDL_PushEvent(&event);
            break;
        case EventKind::Wheel:
            event.type = SDL_MOUSEWHEEL;
            event.wheel.windowID = windowId;
            // The delta counts notches; FeedEvent multiplies it by 120, so a scripted 2 reaches
            // the mouse buffer as 240.
            event.wheel.y = static_cast<Sint32>(scripted.a);
            SDL_PushEvent(&event);
            break;
        case EventKind::WindowMaximize: {
            // The window takes the whole display, as a window manager would make it.
            SDL_Rect bounds{0, 0, 0, 0};
            SDL_GetDisplayUsableBounds(0, &bounds);
            PushWindowEvent(window, SDL_WINDOWEVENT_MAXIMIZED);
            SDL_SetWindowSize(window, bounds.w, bounds.h);
            break;
        }
        case EventKind::WindowResize:
            // A resize by the user: the size changes and the move-size loop ends.
            PushWindowEvent(window, SDL_WINDOWEVENT_RESIZED, static_cast<int>(scripted.a),
                            static_cast<int>(scripted.b));
            SDL_SetWindowSize(window, static_cast<int>(scripted.a), static_cast<int>(scripted.b));
            break;
        case EventKind::WindowActivate: PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED); break;
        case EventKind::WindowDeactivate: PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST); break;
        case EventKind::WindowClose: PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE); break;
        default: break;  // dialog events are taken by the dialog
    }
}

}  // namespace

ParsedScript ParseInputScript(const std::string& text, const std::string& fileName) {
    ParsedScript parsed;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so an error names the line as an
        // editor shows it.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        LineReader reader(line);
        if (reader.Empty()) continue;
        try {
            parsed.events.push_back(ReadEvent(reader));
        } catch (const BadLine& bad) {
            // A script is accepted whole or not at all: the events of the good lines before the
            // bad one are dropped, and reading stops at the first error.
            parsed.events.clear();
            parsed.error = fileName + ":" + std::to_string(number) + ": " + bad.what;
            return parsed;
        }
    }
    // Lines may be written in any frame order, but DeliverScriptedFrame walks the list just once
    // and needs it ascending. The stable sort keeps the lines of one frame in file order, so a key
    // down written before its key up stays before it.
    std::stable_sort(parsed.events.begin(), parsed.events.end(),
                     [](const ScriptEvent& x, const ScriptEvent& y) { return x.frame < y.frame; });
    return parsed;
}

void LoadScriptFromEnvironment() {
    const char* path = std::getenv("KEZ_INPUT");
    // No script is a normal run. Once one is named, failing to read or parse it ends the process
    // with status 2 instead of running on without the input.
    if (path == nullptr || *path == '\0') return;
    std::string text, why;
    if (!platform::ReadRegularFile(path, kLargestScript, text, why)) {
        std::fprintf(stderr, "KEZ_INPUT: cannot read the input script '%s': %s.\n", path, why.c_str());
        std::exit(2);
    }
    ParsedScript parsed = ParseInputScript(text, path);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "KEZ_INPUT: %s\n", parsed.error.c_str());
        std::exit(2);
    }
    LoadedEvents() = std::move(parsed.events);
}

// Queues the events of one frame and tells whether there were any. The frame must not go down from
// call to call, because next only moves forward: asking for frame 5 after frame 6 delivers
// nothing. Events of frames that were passed over, frame 0 among them, are skipped.
bool DeliverScriptedFrame(long frame) {
    static std::size_t next = 0;  // the events are in frame order: each is looked at once
    win32::Window* window = win32::MainWindow();
    const std::vector<ScriptEvent>& events = LoadedEvents();
    while (next < events.size() && events[next].frame < frame) ++next;
    bool delivered = false;
    // Without a main window nothing is pushed and next stays where it is, so the events can still
    // be delivered by another call for the same frame, but a call for a later frame skips them.
    for (; window != nullptr && next < events.size() && events[next].frame == frame; ++next) {
        Push(events[next], window->sdlWindow);
        delivered = true;
    }
    return delivered;
}

// Returns copies in file order and removes nothing, so each call gives the full list again,
// independent of how far DeliverScriptedFrame has got.
std::vector<ScriptEvent> DialogEvents() {
    std::vector<ScriptEvent> dialog;
    for (const ScriptEvent& event : LoadedEvents()) {
        if (event.frame == 0) dialog.push_back(event);
    }
    return dialog;
}

}  // namespace platform::script
