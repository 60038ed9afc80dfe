// DirectInput8Create and the two system devices: the keyboard's snapshot kept from SDL key
// events, the buffers of key changes and of the mouse's relative events, and foreground
// acquisition.
#include "dinput/device_feed.h"
#include "dinput/dinput.h"
#include "dinput/scancodes.h"
#include "win32/platform_state.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <deque>
#include <set>

namespace dinput {

using platform::testing::Fault;

// Implements the DirectInput interfaces on one process-wide Feed: FeedEvent writes key states and
// buffered events into it, and devices read them back through GetDeviceState and GetDeviceData. A
// device is listed in LiveDevices for its whole life, which is how the feeding side finds the
// acquired keyboard or mouse and how a focus loss reaches it. Acquire needs a data format first
// and, for a foreground device, a focused window; buffered events also need a nonzero buffer size.
// Several calls ask FaultActive whether to return a forced failure.
const GUID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// SetDataFormat recognizes a format by the address of these objects, not by their contents, so a
// copy of one is refused.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 256};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), 16};

// Comparing bytes is exact because the fields of GUID, 4 + 2 + 2 + 8 bytes, leave no padding
// between them.
bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

namespace {

constexpr DWORD kDefaultBufferSize = 0;

// Buffered events of one kind of device, for its acquired device.
struct EventBuffer {
    std::deque<DIDEVICEOBJECTDATA> events;
    bool overflow = false;
};

struct Feed {
    std::uint8_t keys[256] = {};  // bit 7 set while the key is down
    EventBuffer keyEvents;        // presses and releases, without the keyboard's repeats
    EventBuffer mouseEvents;
    // Shared by both buffers, so a reader can put keyboard and mouse events in order by
    // dwSequence. The first buffered event gets 1.
    DWORD sequence = 0;

    EventBuffer& Of(bool keyboard) { return keyboard ? keyEvents : mouseEvents; }
};

// Devices may be released during static destruction (held by the framework's globals), so
// the state they touch is never destroyed.
Feed& TheFeed() {
    static Feed* feed = new Feed();
    return *feed;
}

class Device;
// Never destroyed, like the feed, because ~Device erases itself from the set even during static
// destruction. The set holds plain pointers and owns no device.
std::set<Device*>& LiveDevices() {
    static auto* devices = new std::set<Device*>();
    return *devices;
}

// One keyboard or mouse. While acquired is set it receives and returns input; lost remembers that
// the focus took the acquisition away until a read has reported it. The events live in the shared
// Feed, so two devices of the same kind would draw from one buffer.
class Device final : public win32::RefCounted<IDirectInputDevice8A> {
public:
    explicit Device(bool keyboard) : isKeyboard(keyboard) { LiveDevices().insert(this); }
    ~Device() override { LiveDevices().erase(this); }

    HRESULT SetCooperativeLevel(win32::HWND target, DWORD flags) override {
        if (platform::FaultActive(isKeyboard ? Fault::KeyboardCooperativeLevel
                                             : Fault::MouseCooperativeLevel)) {
            return DIERR_INVALIDPARAM;
        }
        // Exactly one flag of each pair must be given: exclusive with foreground, 0x1 | 0x4,
        // passes, while 0x3 names both access modes and no scope and fails.
        bool oneAccess = ((flags & DISCL_EXCLUSIVE) != 0) != ((flags & DISCL_NONEXCLUSIVE) != 0);
        bool oneScope = ((flags & DISCL_FOREGROUND) != 0) != ((flags & DISCL_BACKGROUND) != 0);
        if (!oneAccess || !oneScope || target == nullptr || target != win32::MainWindow()) {
            return DIERR_INVALIDPARAM;
        }
        window = target;
        // Only the scope is remembered; exclusive and non-exclusive access behave alike here.
        foreground = (flags & DISCL_FOREGROUND) != 0;
        return DI_OK;
    }

    HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
        if (platform::FaultActive(isKeyboard ? Fault::KeyboardDataFormat : Fault::MouseDataFormat)) {
            return DIERR_INVALIDPARAM;
        }
        // No format is accepted while the device is acquired, not even the one already set;
        // Unacquire has to come first.
        if (acquired || format != (isKeyboard ? &c_dfDIKeyboard : &c_dfDIMouse)) {
            return DIERR_INVALIDPARAM;
        }
        formatSet = true;
        return DI_OK;
    }

    HRESULT SetProperty(const GUID* property, const DIPROPHEADER* header) override {
        // DIPROP_BUFFERSIZE is a small number in the form of a pointer, so property is compared by
        // value and must never be dereferenced.
        if (property != DIPROP_BUFFERSIZE || header == nullptr || header->dwHow != DIPH_DEVICE ||
            header->dwSize != sizeof(DIPROPDWORD)) {
            return DIERR_INVALIDPARAM;
        }
        // The checked dwSize tells that the header is the start of a DIPROPDWORD, which the cast
        // relies on. The value counts events, not bytes, and BufferEvent consults it for each
        // event, so a change applies at once, even while acquired.
        bufferSize = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
        return DI_OK;
    }

    HRESULT Acquire() override {
        if (platform::FaultActive(isKeyboard ? Fault::KeyboardAcquire : Fault::MouseAcquire)) {
            return DIERR_OTHERAPPHASPRIO;
        }
        if (!formatSet) return DIERR_INVALIDPARAM;
        // Returning here keeps a repeated Acquire from emptying the buffer below.
        if (acquired) return DI_NOEFFECT;
        // The stored window is compared with the current main window before its active flag is
        // read, so a window that is no longer the main one is not dereferenced.
        bool focused = window != nullptr && window == win32::MainWindow() && window->active;
        if (foreground && !focused) return DIERR_OTHERAPPHASPRIO;
        acquired = true;
        lost = false;
        // Drops events and any overflow left from an earlier acquisition. The key snapshot is
        // kept, so a key already held down still reads as down.
        TheFeed().Of(isKeyboard) = EventBuffer{};
        return DI_OK;
    }

    HRESULT Unacquire() override {
        if (!acquired) return DI_NOEFFECT;
        // lost is false whenever the device is acquired, so reads after a deliberate release give
        // DIERR_NOTACQUIRED, not DIERR_INPUTLOST.
        acquired = false;
        return DI_OK;
    }

    HRESULT GetDeviceState(DWORD size, void* data) override {
        if (!isKeyboard || size != 256 || data == nullptr) return DIERR_INVALIDPARAM;
        if (platform::FaultActive(Fault::KeyboardInputLost)) {
            // The forced loss really ends the acquisition, so the caller has to Acquire again.
            // lost stays unset because this call already reports the loss.
            acquired = false;
            return DIERR_INPUTLOST;
        }
        if (HRESULT unavailable = Unavailable(); unavailable != DI_OK) return unavailable;
        std::memcpy(data, TheFeed().keys, 256);
        return DI_OK;
    }

    HRESULT GetDeviceData(DWORD elementSize, DIDEVICEOBJECTDATA* data, DWORD* count,
                          DWORD flags) override {
        if (elementSize != sizeof(DIDEVICEOBJECTDATA) || count == nullptr || flags != 0) {
            return DIERR_INVALIDPARAM;
        }
        if (!isKeyboard && platform::FaultActive(Fault::MouseRead)) return DIERR_GENERIC;
        if (HRESULT unavailable = Unavailable(); unavailable != DI_OK) return unavailable;
        EventBuffer& buffer = TheFeed().Of(isKeyboard);
        DWORD taken = 0;
        // With 5 events buffered and *count 3, this takes three and the next such call takes two.
        // A null data removes the events without copying them, which flushes the buffer.
        while (taken < *count && !buffer.events.empty()) {
            if (data != nullptr) data[taken] = buffer.events.front();
            buffer.events.pop_front();
            ++taken;
        }
        *count = taken;
        // DI_BUFFEROVERFLOW is positive and so a success code: the events taken in the same call
        // are valid.
        HRESULT result = buffer.overflow ? DI_BUFFEROVERFLOW : DI_OK;
        buffer.overflow = false;
        return result;
    }

    bool isKeyboard;
    bool acquired = false;
    bool lost = false;
    bool foreground = false;
    bool formatSet = false;
    DWORD bufferSize = kDefaultBufferSize;
    win32::HWND window = nullptr;

private:
    // DIERR_INPUTLOST once after the focus went away, DIERR_NOTACQUIRED after that.
    HRESULT Unavailable() {
        if (acquired) return DI_OK;
        if (lost) {
            // GetDeviceState and GetDeviceData share this flag, so whichever is called first after
            // the focus loss gets the report.
            lost = false;
            return DIERR_INPUTLOST;
        }
        return DIERR_NOTACQUIRED;
    }
};

// Null when no device of that kind is acquired. If several are, the set's pointer order picks one,
// and its buffer size governs the shared buffer.
Device* Acquired(bool keyboard) {
    for (Device* device : LiveDevices()) {
        if (device->isKeyboard == keyboard && device->acquired) return device;
    }
    return nullptr;
}

// Buffers an event for the acquired keyboard or mouse (none is buffered without one, or while
// its buffer size is 0, DirectInput's default).
void BufferEvent(bool keyboard, DWORD offset, DWORD value) {
    Device* device = Acquired(keyboard);
    if (device == nullptr) return;
    Feed& feed = TheFeed();
    EventBuffer& buffer = feed.Of(keyboard);
    // A full buffer loses the events that do not fit; the next read reports the overflow.
    if (buffer.events.size() >= device->bufferSize) {
        // The older events stay and the new one is dropped: at a size of 16 this happens to the
        // seventeenth unread event. A dropped event uses up no sequence number.
        buffer.overflow = true;
        return;
    }
    DIDEVICEOBJECTDATA event{};
    event.dwOfs = offset;
    event.dwData = value;
    event.dwTimeStamp = SDL_GetTicks();
    event.dwSequence = ++feed.sequence;
    buffer.events.push_back(event);
}


// SDL numbers the middle button before the right one, DirectInput the other way round, so the
// mapping is not a plain offset. Buttons beyond these three share BUTTON3.
DWORD ButtonOffset(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return DIMOFS_BUTTON0;
        case SDL_BUTTON_RIGHT: return DIMOFS_BUTTON1;
        case SDL_BUTTON_MIDDLE: return DIMOFS_BUTTON2;
        default: return DIMOFS_BUTTON3;
    }
}

class DirectInput final : public win32::RefCounted<IDirectInput8A> {
public:
    HRESULT CreateDevice(const GUID& kind, IDirectInputDevice8A** created, void*) override {
        if (created == nullptr) return DIERR_INVALIDPARAM;
        *created = nullptr;
        bool keyboard = kind == GUID_SysKeyboard;
        if (!keyboard && !(kind == GUID_SysMouse)) return DIERR_DEVICENOTREG;
        if (platform::FaultActive(keyboard ? Fault::CreateKeyboard : Fault::CreateMouse)) {
            return DIERR_DEVICENOTREG;
        }
        *created = new Device(keyboard);
        return DI_OK;
    }
};

}  // namespace

HRESULT DirectInput8Create(win32::HINSTANCE, DWORD version, const GUID& interfaceId, void** created,
                           void*) {
    if (created == nullptr) return DIERR_INVALIDPARAM;
    *created = nullptr;
    if (platform::FaultActive(Fault::DirectInputCreate)) return DIERR_GENERIC;
    if (version != DIRECTINPUT_VERSION || !(interfaceId == IID_IDirectInput8A)) return DIERR_NOINTERFACE;
    *created = static_cast<IDirectInput8A*>(new DirectInput());
    return DI_OK;
}

void FeedEvent(const SDL_Event& event) {
    Feed& feed = TheFeed();
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int code = KeyCodeFromScancode(event.key.keysym.scancode);
            // Keys without a DirectInput code would otherwise all write to keys[0].
            if (code == 0) break;
            const DWORD value = event.type == SDL_KEYDOWN ? 0x80 : 0x00;
            // The snapshot follows every mapped key event, even with no keyboard acquired; a
            // repeat just writes 0x80 again.
            feed.keys[code] = static_cast<std::uint8_t>(value);
            // DirectInput reports a key's changes, never the system's repeats of a held key.
            if (event.key.repeat == 0) BufferEvent(true, static_cast<DWORD>(code), value);
            break;
        }
        case SDL_MOUSEMOTION:
            // Each axis that moved gives its own event. Negative motion keeps its bits in the
            // unsigned value: -5 is stored as 0xFFFFFFFB, which the reader casts back to a signed
            // number.
            if (event.motion.xrel != 0) BufferEvent(false, DIMOFS_X, static_cast<DWORD>(event.motion.xrel));
            if (event.motion.yrel != 0) BufferEvent(false, DIMOFS_Y, static_cast<DWORD>(event.motion.yrel));
            break;
        case SDL_MOUSEWHEEL:
            // One notch of the wheel is 120 device units.
            BufferEvent(false, DIMOFS_Z, static_cast<DWORD>(event.wheel.y * 120));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            BufferEvent(false, ButtonOffset(event.button.button),
                             event.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0x00);
            break;
        default: break;
    }
}

// Background devices keep their acquisition. Events still buffered for a foreground device are not
// readable through it any more: its reads fail until Acquire, and Acquire empties the buffer.
void FeedFocusLost() {
    for (Device* device : LiveDevices()) {
        if (device->acquired && device->foreground) {
            device->acquired = false;
            device->lost = true;
        }
    }
}

void ResetFeed() {
    // Devices are left as they are, including their acquisition and buffer size; the sequence
    // numbers start again from 1.
    TheFeed() = Feed{};
}

}  // namespace dinput
