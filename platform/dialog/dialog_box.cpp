// DialogBoxParamA: the template from the resource library, WM_INITDIALOG, the scripted user
// actions of KEZ_INPUT (frame 0), then the dialog on the screen until the procedure ends it.
#include "dialog/dialog_state.h"
#include "hooks/input_script.h"

#include <dlfcn.h>

namespace win32 {
namespace {

constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

void Apply(DialogState& dialog, const platform::script::ScriptEvent& event) {
    using platform::script::EventKind;
    const int id = static_cast<int>(event.a);
    switch (event.kind) {
        case EventKind::DialogClick: dialog.Click(id); break;
        case EventKind::DialogSelect: dialog.Select(id, static_cast<int>(event.b)); break;
        case EventKind::DialogCheck: dialog.Check(id, event.b != 0); break;
        default: break;
    }
}

}  // namespace

INT_PTR DialogBoxParamA(HINSTANCE module, LPCSTR templateName, HWND, DLGPROC procedure, LPARAM parameter) {
    auto find = module != nullptr
                    ? reinterpret_cast<FindDialogTemplateFunction>(::dlsym(module, kFindDialogTemplateSymbol))
                    : nullptr;
    const DialogTemplate* dialogTemplate =
        find != nullptr ? find(static_cast<int>(reinterpret_cast<std::uintptr_t>(templateName))) : nullptr;
    if (dialogTemplate == nullptr || procedure == nullptr) {
        SetLastErrorText(ERROR_RESOURCE_NAME_NOT_FOUND, "The specified resource name cannot be found in the image file.");
        return -1;
    }
    DialogState dialog(dialogTemplate, procedure);
    dialog.Send(WM_INITDIALOG, 0, parameter);
    for (const platform::script::ScriptEvent& event : platform::script::DialogEvents()) {
        if (dialog.ended) break;
        Apply(dialog, event);
    }
    if (!dialog.ended) {
        // Without a display nobody can answer: the dialog is closed as its window would be.
        if (platform::Headless()) {
            dialog.Click(IDCANCEL);
        } else if (!RunDialogOnScreen(dialog)) {
            return -1;
        }
    }
    return dialog.result;
}

}  // namespace win32
