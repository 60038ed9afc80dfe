// The confirmation step around the device settings dialog.
#include "graphics/SettingsConfirmation.h"

#include "graphics/DeviceSettingsDialog.h"
#include "graphics/EngineSettings.h"
#include "win32/win32.h"

using namespace win32;

namespace {

const char* const kSettingsFile = "settings.ini";
const char* const kResourceLibrary = "kezLibWin32DataR.dll";
constexpr UINT kCancelledExitCode = 123;

}  // namespace

void LoadAndConfirmSettings() {
    LoadSettings(kSettingsFile);
    // With the dialog turned off the resource library is never loaded, so its absence does not
    // matter.
    if (!g_engineSettings.bShowAtStartup) return;

    HMODULE library = LoadLibraryA(kResourceLibrary);
    if (library == nullptr) {
        MessageBoxA(nullptr, "Failed to load kezLib data DLL!", "Critical error!", MB_ICONWARNING);
        ExitProcess(0);
    }
    // The call blocks until the dialog closes. Zero means confirmed; a failure to show it returns
    // -1 and so takes the same exit as a cancel.
    if (DialogBoxParamA(library, MAKEINTRESOURCEA(kDeviceSettingsTemplate), nullptr, DeviceSettingsDialogProc, 0) != 0) {
        FreeLibrary(library);
        ExitProcess(kCancelledExitCode);
    }
    // Reached only after confirmation. The result is not checked: SaveSettings reports a failure
    // itself, and the run goes on with the settings in memory.
    SaveSettings(kSettingsFile);
    FreeLibrary(library);
}
