// The device settings dialog's procedure: it fills the controls of template 102 from the settings
// and the Direct3D object's adapters and modes, and stores the user's choices on OK.
#pragma once

#include "win32/win32.h"

// Control ids of dialog template 102.
namespace dialog_control {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int DisplayMode = 1002;
constexpr int Fullscreen = 1003;
constexpr int Adapter = 1004;
constexpr int Hardware = 1005;
constexpr int Reference = 1006;
constexpr int LogScreen = 1007;
constexpr int VertexProcessing = 1008;
constexpr int Depth16 = 1009;
constexpr int Depth32 = 1010;
constexpr int Banner = 1011;
constexpr int BuildDate = 1012;
constexpr int LogFile = 1013;
constexpr int ShowAtStartup = 1014;
}  // namespace dialog_control

constexpr int kDeviceSettingsTemplate = 102;

// Handles WM_INITDIALOG and WM_COMMAND (OK, Cancel); TRUE for the messages it handles.
win32::INT_PTR DeviceSettingsDialogProc(win32::HWND dialog, win32::UINT message, win32::WPARAM wParam,
                                        win32::LPARAM lParam);
// The build date line: "Dec 16 2026" and a short notice.
const char* BuildDateLine();
