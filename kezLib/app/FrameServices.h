// What every application gets from the frame: the system font loaded at start-up, the software
// cursor, the "RenderInfo" block that draws the frame rate, the selected diagnostic display
// and the cursor over everything, and Escape to close the main window.
#pragma once

#include "app/KezLibApp.h"

// Loads "systemFont" into the resource cache (the frames look it up there).
void PreloadSystemFont();
// Takes the texture "cursor" for the application's cursor.
void LoadCursor(kez::KezLibApp& app);
// The "RenderInfo" block: frame rate, diagnostic display and cursor, then the end of the scene.
void RenderInfoAndEndScene(kez::KezLibApp& app);
// Escape pressed this frame closes the main window as its close button does.
void HandleQuitKey();
