// Dialog state: controls from the template, user actions and the control operations of the
// dialog procedure.
#include "dialog/dialog_state.h"

#include <cstring>

namespace win32 {

DialogState::DialogState(const DialogTemplate* templateData, DLGPROC dialogProcedure)
    : dialogTemplate(templateData), procedure(dialogProcedure) {
    // The window handed to the procedure leads back here through DialogOf, so this object must
    // stay at its address while the window is in use.
    window.dialog = this;
    window.className = "#32770";  // the class of dialog boxes
    int group = -1;
    bool previousRadio = false;
    for (int i = 0; i < templateData->controlCount; ++i) {
        ControlState state;
        // Points into the template, which must therefore outlive the dialog.
        state.control = &templateData->controls[i];
        state.text = state.control->text ? state.control->text : "";
        const bool radio = state.control->kind == ControlKind::RadioButton;
        // A run of adjacent radio buttons forms one group, and any other control ends it: radio,
        // radio, label, radio gives groups 0, 0 and 1.
        if (radio && !previousRadio) ++group;
        if (radio) state.radioGroup = group;
        previousRadio = radio;
        controls.push_back(state);
    }
}

// Returns the first control with the id, or null. The pointer is into the controls vector, so
// adding a control would invalidate it.
ControlState* DialogState::Find(int id) {
    for (ControlState& state : controls) {
        if (state.control->id == id) return &state;
    }
    return nullptr;
}

// Calls the procedure directly and waits for it; the procedure may change controls or end the
// dialog before this returns.
INT_PTR DialogState::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    return procedure != nullptr ? procedure(&window, message, wParam, lParam) : 0;
}

// Changes the state without telling the procedure. Checking a radio button first clears its whole
// group, itself included, so that exactly one remains checked.
void DialogState::Check(int id, bool checked) {
    ControlState* state = Find(id);
    if (state == nullptr) return;
    if (state->control->kind == ControlKind::RadioButton && checked) {
        for (ControlState& other : controls) {
            if (other.radioGroup == state->radioGroup) other.checked = false;
        }
    }
    state->checked = checked;
}

// The new state is set before WM_COMMAND goes out, so the procedure reads it from
// IsDlgButtonChecked. The message is sent even for an id without a control, which lets
// DialogBoxParamA cancel any dialog with IDCANCEL. The id is in the low word and the notification
// in the high word.
void DialogState::Click(int id) {
    ControlState* state = Find(id);
    if (state != nullptr && state->control->kind == ControlKind::CheckBox) Check(id, !state->checked);
    if (state != nullptr && state->control->kind == ControlKind::RadioButton) Check(id, true);
    Send(WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(id)) | static_cast<WPARAM>(BN_CLICKED) << 16, 0);
}

// A choice made by the user: it notifies the procedure, whereas CB_SETCURSEL changes the selection
// silently. An index outside the list is ignored.
void DialogState::Select(int id, int index) {
    ControlState* state = Find(id);
    if (state == nullptr || state->control->kind != ControlKind::ComboBox || index < 0 ||
        index >= static_cast<int>(state->items.size())) {
        return;
    }
    state->selection = index;
    Send(WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(id)) | static_cast<WPARAM>(CBN_SELCHANGE) << 16, 0);
}

DialogState* DialogOf(HWND window) { return window != nullptr ? window->dialog : nullptr; }

// Only marks the end and keeps the result; the dialog object lives on until DialogBoxParamA sees
// the flag and returns, so the procedure may still use its controls afterwards.
BOOL EndDialog(HWND window, INT_PTR result) {
    DialogState* dialog = DialogOf(window);
    if (dialog == nullptr) return FALSE;
    dialog->ended = true;
    dialog->result = result;
    return TRUE;
}

// Sets just this control; unlike DialogState::Check it leaves the rest of a radio group alone.
BOOL CheckDlgButton(HWND window, int id, UINT check) {
    DialogState* dialog = DialogOf(window);
    ControlState* state = dialog ? dialog->Find(id) : nullptr;
    if (state == nullptr) return FALSE;
    state->checked = check == BST_CHECKED;
    return TRUE;
}

// Works on the range of ids, not on radioGroup: first 10, last 12 and check 11 leave 11 checked
// and clear 10 and 12. A check outside the range clears them all.
BOOL CheckRadioButton(HWND window, int first, int last, int check) {
    DialogState* dialog = DialogOf(window);
    if (dialog == nullptr) return FALSE;
    for (ControlState& state : dialog->controls) {
        if (state.control->id >= first && state.control->id <= last) state.checked = state.control->id == check;
    }
    return TRUE;
}

UINT IsDlgButtonChecked(HWND window, int id) {
    DialogState* dialog = DialogOf(window);
    ControlState* state = dialog ? dialog->Find(id) : nullptr;
    return state != nullptr && state->checked ? BST_CHECKED : BST_UNCHECKED;
}

LRESULT SendDlgItemMessageA(HWND window, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* dialog = DialogOf(window);
    ControlState* state = dialog ? dialog->Find(id) : nullptr;
    if (state == nullptr || state->control->kind != ControlKind::ComboBox) return CB_ERR;
    // An index of -1 becomes a huge unsigned value and fails the bounds checks below; for
    // CB_SETCURSEL that clears the selection and returns CB_ERR.
    const auto index = static_cast<std::size_t>(wParam);
    switch (message) {
        case CB_RESETCONTENT:
            state->items.clear();
            // The selection must go with the items, because GetDlgItemTextA uses any selection
            // that is not negative as an index.
            state->selection = -1;
            return 0;
        case CB_ADDSTRING:
            // The text is copied, so the caller may reuse its buffer. Items are appended unsorted,
            // and the new item's index is returned.
            state->items.emplace_back(reinterpret_cast<const char*>(lParam));
            return static_cast<LRESULT>(state->items.size() - 1);
        case CB_SETCURSEL:
            if (index >= state->items.size()) {
                state->selection = -1;
                return CB_ERR;
            }
            state->selection = static_cast<int>(index);
            return static_cast<LRESULT>(index);
        case CB_GETCURSEL: return state->selection;
        case CB_GETLBTEXTLEN:
            return index < state->items.size() ? static_cast<LRESULT>(state->items[index].size()) : CB_ERR;
        case CB_GETLBTEXT:
            // The caller's buffer holds CB_GETLBTEXTLEN + 1 bytes.
            if (index >= state->items.size()) return CB_ERR;
            // Copies the terminator too, but returns the length without it, as CB_GETLBTEXTLEN
            // does.
            std::memcpy(reinterpret_cast<char*>(lParam), state->items[index].c_str(), state->items[index].size() + 1);
            return static_cast<LRESULT>(state->items[index].size());
        default: return CB_ERR;
    }
}

BOOL SetDlgItemTextA(HWND window, int id, LPCSTR text) {
    DialogState* dialog = DialogOf(window);
    ControlState* state = dialog ? dialog->Find(id) : nullptr;
    if (state == nullptr) return FALSE;
    state->text = text ? text : "";
    return TRUE;
}

// Returns the number of characters copied, without the terminator; a missing control or unusable
// buffer gives 0 and writes nothing.
UINT GetDlgItemTextA(HWND window, int id, LPSTR buffer, int size) {
    DialogState* dialog = DialogOf(window);
    ControlState* state = dialog ? dialog->Find(id) : nullptr;
    if (state == nullptr || buffer == nullptr || size <= 0) return 0;
    // A combo box's text is its selected item, or empty without a selection. The expression yields
    // a temporary, which the const reference keeps alive to the end of the function.
    const std::string& text = state->control->kind == ControlKind::ComboBox
                                  ? (state->selection >= 0 ? state->items[static_cast<std::size_t>(state->selection)]
                                                           : std::string())
                                  : state->text;
    // One byte is kept for the terminator: "Hello" with size 4 is cut to "Hel" and returns 3.
    const std::size_t length = text.size() < static_cast<std::size_t>(size - 1) ? text.size() : static_cast<std::size_t>(size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<UINT>(length);
}

}  // namespace win32
