// The confirmation step around the device settings dialog.
#include "graphics/SettingsConfirmation.h"

#include "graphics/EngineSettings.h"
#include "win32/win32.h"

using namespace win32;

namespace {

const char* const kSettingsFile = "settings.ini";
const char* const kResourceLibrary = "kezLibWin32DataR.dll";
constexpr UINT kCancelledExitCode = 123;

// Shows the dialog of the resource library; returns its result (0 = confirmed). The dialog
// itself is not part of this build yet, so it cannot be shown.
int ShowDeviceSettingsDialog(HMODULE, d3d9::IDirect3D9*) { return -1; }

}  // namespace

void LoadAndConfirmSettings(d3d9::IDirect3D9* direct3D) {
    LoadSettings(kSettingsFile);
    if (!g_engineSettings.bShowAtStartup) return;

    HMODULE library = LoadLibraryA(kResourceLibrary);
    if (library == nullptr) {
        MessageBoxA(nullptr, "Failed to load kezLib data DLL!", "Critical error!", MB_ICONWARNING);
        ExitProcess(0);
    }
    if (ShowDeviceSettingsDialog(library, direct3D) != 0) {
        FreeLibrary(library);
        ExitProcess(kCancelledExitCode);
    }
    SaveSettings(kSettingsFile);
    FreeLibrary(library);
}
