// The export: `--render WIDTH HEIGHT FILE` computes the view (--view, or the home view) into a
// PNG file without a window, a tile at a time, in the colouring and palette of "orbisca.ini" and
// with the text chunks of a saved picture. The tiles' records (escape counts, or the colours of
// smooth colouring) go to a temporary file first, since range and histogram colouring need the
// whole picture's counts; then the picture is coloured row by row. The file is written under a
// temporary name and named when whole; it never replaces a file. Ctrl+C stops the export: with
// --keep-partial the picture is finished with what was computed (the rest black), otherwise
// nothing is written.
#pragma once

#include "ExplorerOptions.h"

// Runs the export the options ask for, reading "orbisca.ini" and the palette from "data/" in the
// working directory; tiles of `tileSide` pixels. Returns the exit code: 0 when written, 1 on a
// failure (said on stderr), 130 when interrupted.
int RunExport(const ExplorerOptions& options, int tileSide = 512);
