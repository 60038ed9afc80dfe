// The start-up sequence of the settings: load "settings.ini", then, when asked for, let the
// user confirm the device settings in the dialog of the resource library.
#pragma once

// Loads the settings; with bShowAtStartup, runs the confirmation step: the device settings
// dialog, which lists the adapters and modes of the engine's Direct3D object. It may end the
// process (exit code 0 without the resource library, 123 when the dialog is cancelled or
// cannot be shown).
void LoadAndConfirmSettings();
