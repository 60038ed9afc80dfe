// The DirectInput 8 operations the framework calls, on SDL keyboard, mouse and focus events:
// the system keyboard as a 256-byte snapshot in the DIK_ numbering, the system mouse as a
// buffer of relative motion, wheel and button events, and foreground acquisition that
// follows the main window's focus.
#pragma once

#include "win32/unknown.h"
#include "win32/win32.h"

namespace dinput {

using win32::DWORD;
using win32::HRESULT;
using win32::ULONG;

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
bool operator==(const GUID& a, const GUID& b);

extern const GUID IID_IDirectInput8A;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

// Results.
constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_NOEFFECT = 1;
constexpr HRESULT DI_BUFFEROVERFLOW = 1;
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT DIERR_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT DIERR_GENERIC = static_cast<HRESULT>(0x80004005u);

// Cooperative levels.
constexpr DWORD DISCL_EXCLUSIVE = 0x1;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4;
constexpr DWORD DISCL_BACKGROUND = 0x8;

// Data formats: the keyboard's 256-byte state and the mouse's three axes and four buttons.
struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwDataSize;
};
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;

// Properties.
struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};
constexpr DWORD DIPH_DEVICE = 0;
inline const GUID* const DIPROP_BUFFERSIZE = reinterpret_cast<const GUID*>(1);

// One buffered event: 20 bytes.
struct DIDEVICEOBJECTDATA {
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp;
    DWORD dwSequence;
    DWORD uAppData;
};

// Offsets of the mouse's objects in its buffered events.
constexpr DWORD DIMOFS_X = 0;
constexpr DWORD DIMOFS_Y = 4;
constexpr DWORD DIMOFS_Z = 8;
constexpr DWORD DIMOFS_BUTTON0 = 12;
constexpr DWORD DIMOFS_BUTTON1 = 13;
constexpr DWORD DIMOFS_BUTTON2 = 14;
constexpr DWORD DIMOFS_BUTTON3 = 15;

class IDirectInputDevice8A : public win32::IUnknown {
public:
    // Sets how the device shares the hardware; foreground devices need the window's focus.
    virtual HRESULT SetCooperativeLevel(win32::HWND window, DWORD flags) = 0;
    // Selects the keyboard or mouse data format.
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    // Sets a property; DIPROP_BUFFERSIZE sizes the event buffer.
    virtual HRESULT SetProperty(const GUID* property, const DIPROPHEADER* header) = 0;
    // Starts delivering input; fails while a foreground device's window lacks the focus.
    virtual HRESULT Acquire() = 0;
    // Stops delivering input.
    virtual HRESULT Unacquire() = 0;
    // Copies the keyboard's 256-byte snapshot (bit 7 of a byte = key down).
    virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
    // Takes up to *count buffered events (flags 0 removes them); *count becomes the number taken.
    virtual HRESULT GetDeviceData(DWORD elementSize, DIDEVICEOBJECTDATA* data, DWORD* count,
                                  DWORD flags) = 0;
};

class IDirectInput8A : public win32::IUnknown {
public:
    // Creates the system keyboard or mouse device.
    virtual HRESULT CreateDevice(const GUID& device, IDirectInputDevice8A** created, void* outer) = 0;
};

// Creates the DirectInput interface.
HRESULT DirectInput8Create(win32::HINSTANCE instance, DWORD version, const GUID& interfaceId,
                           void** created, void* outer);

}  // namespace dinput
