// The start-up sequence of the settings: load "settings.ini", then, when asked for, let the
// user confirm the device settings in the dialog of the resource library.
#pragma once

#include "d3d9/d3d9.h"

// Loads the settings; with bShowAtStartup, runs the confirmation step, which may end the
// process (exit code 0 without the resource library, 123 when the dialog is cancelled or
// cannot be shown).
void LoadAndConfirmSettings(d3d9::IDirect3D9* direct3D);
