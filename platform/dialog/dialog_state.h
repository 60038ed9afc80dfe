// A dialog while it is shown: its template, the state of each control, the procedure that
// handles its messages, and the user's actions on it (from the screen or from a script).
// Internal to platform/.
#pragma once

#include "win32/dialog_template.h"
#include "win32/platform_state.h"

#include <string>
#include <vector>

namespace win32 {

struct ControlState {
    const DialogControl* control;
    std::string text;                 // static texts and labels
    bool checked = false;             // check boxes and radio buttons
    std::vector<std::string> items;   // combo boxes
    int selection = -1;               // combo boxes: the selected item, -1 for none
    int radioGroup = -1;              // radio buttons: consecutive radio buttons share a group
};

struct DialogState {
    const DialogTemplate* dialogTemplate = nullptr;
    std::vector<ControlState> controls;
    DLGPROC procedure = nullptr;
    Window window;                    // the HWND the procedure sees
    bool ended = false;
    INT_PTR result = 0;

    DialogState(const DialogTemplate* templateData, DLGPROC dialogProcedure);
    ControlState* Find(int id);
    // Sends a message to the procedure.
    INT_PTR Send(UINT message, WPARAM wParam, LPARAM lParam);
    // What a user's click does: a button commands, a check box toggles, a radio button checks
    // itself and unchecks its group; each then sends WM_COMMAND.
    void Click(int id);
    // Chooses an entry of a combo box and sends WM_COMMAND with CBN_SELCHANGE.
    void Select(int id, int index);
    // Sets a check box or radio button as a click would leave it.
    void Check(int id, bool checked);
};

// The dialog state behind a dialog window, or null.
DialogState* DialogOf(HWND window);
// Shows the dialog on the screen with Dear ImGui until it ends or its window is closed (which
// sends IDCANCEL); false when no window can be opened.
bool RunDialogOnScreen(DialogState& dialog);

}  // namespace win32
