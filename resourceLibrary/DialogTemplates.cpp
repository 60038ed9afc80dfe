// The resource library kezLibWin32DataR.dll: dialog template 102, the device settings dialog,
// with its controls' ids, kinds, labels and places. The framework loads it only while the
// dialog is shown.
#include "win32/dialog_template.h"

using win32::ControlKind;
using win32::DialogControl;
using win32::DialogTemplate;

namespace {

constexpr int kNoId = -1;  // labels and frames the dialog procedure never addresses

const DialogControl kDeviceSettingsControls[] = {
    {1011, ControlKind::Static, "", 16, 12, 420, 18},
    {1012, ControlKind::Static, "", 16, 32, 420, 18},

    {kNoId, ControlKind::GroupBox, "Device", 10, 58, 432, 170},
    {kNoId, ControlKind::Static, "Adapter", 22, 84, 120, 18},
    {1004, ControlKind::ComboBox, "", 150, 80, 280, 22},
    {kNoId, ControlKind::Static, "Display mode", 22, 114, 120, 18},
    {1002, ControlKind::ComboBox, "", 150, 110, 280, 22},
    {kNoId, ControlKind::Static, "Device type", 22, 144, 120, 18},
    {1005, ControlKind::RadioButton, "Hardware", 150, 142, 120, 20},
    {1006, ControlKind::RadioButton, "Reference", 290, 142, 120, 20},
    {kNoId, ControlKind::Static, "Vertex processing", 22, 174, 125, 18},
    {1008, ControlKind::ComboBox, "", 150, 170, 280, 22},
    {kNoId, ControlKind::Static, "Colour depth", 22, 202, 120, 18},
    {1009, ControlKind::RadioButton, "16 bit", 150, 200, 120, 20},
    {1010, ControlKind::RadioButton, "32 bit", 290, 200, 120, 20},

    {kNoId, ControlKind::GroupBox, "Options", 10, 240, 432, 92},
    {1003, ControlKind::CheckBox, "Fullscreen", 22, 262, 190, 20},
    {1014, ControlKind::CheckBox, "Show this dialog at start", 222, 262, 215, 20},
    {1007, ControlKind::CheckBox, "Log to the terminal", 22, 292, 190, 20},
    {1013, ControlKind::CheckBox, "Log to system.log", 222, 292, 190, 20},

    {1, ControlKind::DefaultButton, "OK", 246, 346, 90, 26},
    {2, ControlKind::PushButton, "Cancel", 346, 346, 90, 26},
};

const DialogTemplate kDeviceSettings = {
    102, "kezLib device settings", 452, 384, kDeviceSettingsControls,
    static_cast<int>(sizeof kDeviceSettingsControls / sizeof kDeviceSettingsControls[0]),
};

}  // namespace

// The template of that number, or null.
extern "C" __attribute__((visibility("default"))) const DialogTemplate* kezFindDialogTemplate(int id) {
    return id == kDeviceSettings.id ? &kDeviceSettings : nullptr;
}
