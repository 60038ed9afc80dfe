// The device settings dialog's procedure.
#include "graphics/DeviceSettingsDialog.h"

#include "graphics/EngineSettings.h"
#include "graphics/KEZD3DEngine.h"
#include "resources/TextHelpers.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace win32;
namespace control = dialog_control;

namespace {

// Shows g_engineSettings in the settings dialog and takes the user's choices back into it. When
// the dialog opens, its controls are filled, with adapters and modes asked from the engine's
// Direct3D object. OK copies the controls into the settings and ends the dialog with 0, while
// Cancel ends it with -1 and leaves the settings alone. Nothing is written to disk here. Accept
// reads the display mode and the vertex processing back from their texts, so the wording of those
// entries matters.
constexpr int kModeTextLimit = 1024;

struct VertexProcessingChoice {
    const char* text;
    std::int32_t flag;
};
// InitDialog selects an entry by its position here (0 Hardware, 1 Mixed, 2 Software), while Accept
// finds the flag by its text. A change of order must be carried over to InitDialog.
const VertexProcessingChoice kVertexProcessing[] = {{"Hardware", 64}, {"Mixed", 128}, {"Software", 32}};

void FillAdapters(HWND dialog, d3d9::IDirect3D9& direct3D) {
    SendDlgItemMessageA(dialog, control::Adapter, CB_RESETCONTENT, 0, 0);
    for (UINT adapter = 0; adapter < direct3D.GetAdapterCount(); ++adapter) {
        d3d9::D3DADAPTER_IDENTIFIER9 identifier{};
        direct3D.GetAdapterIdentifier(adapter, 0, &identifier);
        // An entry is added even when the query fails, which keeps the position in the list equal
        // to the adapter's ordinal. Accept stores that position as devOrdinal.
        SendDlgItemMessageA(dialog, control::Adapter, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(identifier.Description));
    }
    SendDlgItemMessageA(dialog, control::Adapter, CB_SETCURSEL, static_cast<WPARAM>(g_engineSettings.devOrdinal), 0);
}

// The modes of the chosen adapter; the last one of the settings' size is selected, else the last.
void FillModes(HWND dialog, d3d9::IDirect3D9& direct3D) {
    const UINT adapter = static_cast<UINT>(g_engineSettings.devOrdinal);
    const UINT count = direct3D.GetAdapterModeCount(adapter, d3d9::D3DFMT_X8R8G8B8);
    int listed = 0, selected = -1;
    for (UINT i = 0; i < count; ++i) {
        d3d9::D3DDISPLAYMODE mode{};
        if (win32::FAILED(direct3D.EnumAdapterModes(adapter, d3d9::D3DFMT_X8R8G8B8, i, &mode))) continue;
        char text[64];
        // Accept splits this text at each 'x', so width and height must stay the first two parts.
        std::snprintf(text, sizeof text, "%dx%dx%dHz", static_cast<int>(mode.Width), static_cast<int>(mode.Height),
                      static_cast<int>(mode.RefreshRate));
        SendDlgItemMessageA(dialog, control::DisplayMode, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (static_cast<std::int32_t>(mode.Width) == g_engineSettings.width &&
            static_cast<std::int32_t>(mode.Height) == g_engineSettings.height) {
            selected = listed;
        }
        // Counts only the modes that were added, because a skipped one puts i ahead of the list:
        // if mode 1 of three fails, mode 2 stands at position 1.
        ++listed;
    }
    // An empty list gives 0 - 1 = -1, and then nothing is selected.
    if (selected < 0) selected = listed - 1;
    if (selected >= 0) SendDlgItemMessageA(dialog, control::DisplayMode, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void InitDialog(HWND dialog) {
    const EngineSettings& settings = g_engineSettings;
    CheckRadioButton(dialog, control::Hardware, control::Reference,
                     settings.devMode == 1 ? control::Hardware : control::Reference);
    CheckDlgButton(dialog, control::Fullscreen, settings.bFullscreen ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(dialog, control::Depth16, control::Depth32, settings.bpp ? control::Depth32 : control::Depth16);
    CheckDlgButton(dialog, control::LogScreen, settings.bLogScreen ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, control::LogFile, settings.bLogFile ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, control::ShowAtStartup, settings.bShowAtStartup ? BST_CHECKED : BST_UNCHECKED);
    // Without a Direct3D object the adapter and mode lists stay empty, but the other controls are
    // still filled.
    if (d3d9::IDirect3D9* direct3D = TheEngine().direct3D.get()) {
        FillAdapters(dialog, *direct3D);
        FillModes(dialog, *direct3D);
    }
    for (const VertexProcessingChoice& choice : kVertexProcessing) {
        SendDlgItemMessageA(dialog, control::VertexProcessing, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.text));
    }
    // Any value other than 32 and 128 shows as Hardware, not just 64.
    const WPARAM vertexChoice = settings.vpMode == 32 ? 2 : settings.vpMode == 128 ? 1 : 0;
    SendDlgItemMessageA(dialog, control::VertexProcessing, CB_SETCURSEL, vertexChoice, 0);
    SetDlgItemTextA(dialog, control::Banner, "KEZD3D.DLL, Release Build");
    SetDlgItemTextA(dialog, control::BuildDate, BuildDateLine());
}

void Accept(HWND dialog) {
    EngineSettings& settings = g_engineSettings;
    settings.devOrdinal = static_cast<std::int32_t>(SendDlgItemMessageA(dialog, control::Adapter, CB_GETCURSEL, 0, 0));
    settings.bFullscreen = IsDlgButtonChecked(dialog, control::Fullscreen) == BST_CHECKED;
    char mode[kModeTextLimit] = {};
    GetDlgItemTextA(dialog, control::DisplayMode, mode, sizeof mode);
    // A mode text without width and height (an empty list) keeps the loaded size.
    const std::vector<std::string> size = kez::SplitList(mode, 'x');
    // "800x600x60Hz" splits into "800", "600" and "60Hz"; the refresh rate is not stored.
    if (size.size() >= 2) {
        settings.width = kez::ParseInt(size[0]);
        settings.height = kez::ParseInt(size[1]);
    }
    settings.devMode = IsDlgButtonChecked(dialog, control::Hardware) == BST_CHECKED ? 1 : 2;
    settings.bLogScreen = IsDlgButtonChecked(dialog, control::LogScreen) == BST_CHECKED;
    settings.bLogFile = IsDlgButtonChecked(dialog, control::LogFile) == BST_CHECKED;
    settings.bShowAtStartup = IsDlgButtonChecked(dialog, control::ShowAtStartup) == BST_CHECKED;
    settings.bpp = IsDlgButtonChecked(dialog, control::Depth32) == BST_CHECKED;
    const LRESULT chosen = SendDlgItemMessageA(dialog, control::VertexProcessing, CB_GETCURSEL, 0, 0);
    // Stays 0 when nothing is chosen or the text matches no entry. UnusableSetting names a vpMode
    // of 0 if the device then cannot be created.
    settings.vpMode = 0;
    if (chosen >= 0) {
        char text[64] = {};
        // The reported length leaves out the terminating null, so it must be below 64 for the text
        // and its terminator to fit.
        if (SendDlgItemMessageA(dialog, control::VertexProcessing, CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen), 0) <
            static_cast<LRESULT>(sizeof text)) {
            SendDlgItemMessageA(dialog, control::VertexProcessing, CB_GETLBTEXT, static_cast<WPARAM>(chosen),
                                reinterpret_cast<LPARAM>(text));
        }
        for (const VertexProcessingChoice& choice : kVertexProcessing) {
            if (std::strcmp(text, choice.text) == 0) settings.vpMode = choice.flag;
        }
    }
    EndDialog(dialog, 0);
}

}  // namespace

const char* BuildDateLine() {
    // __DATE__ pads a one-digit day with a blank ("Dec  6 2026"); the line shows "Dec 6 2026".
    static const std::string line = [] {
        std::string date = __DATE__;
        // Index 4 is the first of the two day characters, after "Dec ". A two-digit day has a
        // digit there and is left as it is.
        if (date.size() > 4 && date[4] == ' ') date.erase(4, 1);
        return date + " - built for Orbisca on kezLib";
    }();
    // The string is static, so the pointer stays valid after the return and callers must not free
    // it.
    return line.c_str();
}

INT_PTR DeviceSettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        InitDialog(dialog);
        // TRUE lets Windows give the keyboard focus to the default control.
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    // The low word of wParam is the control's id; the notification code in the high word is not
    // looked at.
    switch (LOWORD(wParam)) {
        case control::Ok:
            Accept(dialog);
            return TRUE;
        case control::Cancel:
            EndDialog(dialog, -1);
            return TRUE;
        default:
            return FALSE;
    }
}
