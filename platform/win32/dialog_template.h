// The form in which the resource library holds dialog templates: each control with its id, kind,
// label and place (dialog units of one pixel), and the function the library exports to find a
// template by number. Shared by the layer and the resource library.
#pragma once

#include <cstdint>

namespace win32 {

enum class ControlKind : std::uint8_t { PushButton, DefaultButton, CheckBox, RadioButton, ComboBox, Static, GroupBox };

struct DialogControl {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, width, height;
};

struct DialogTemplate {
    int id;
    const char* title;
    int width, height;
    const DialogControl* controls;
    int controlCount;
};

// The name of the function a resource library exports: const DialogTemplate* (int id).
constexpr const char* kFindDialogTemplateSymbol = "kezFindDialogTemplate";
using FindDialogTemplateFunction = const DialogTemplate* (*)(int id);

}  // namespace win32
