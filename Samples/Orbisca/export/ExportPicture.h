// The export: `--render WIDTH HEIGHT FILE` computes the view (--view, or the home view) into a
// PNG file without a window, a tile at a time, in the colouring and palette of "orbisca.ini" and
// with the text chunks of a saved picture. The tiles' records (escape counts, or the colours of
// smooth colouring) go to a temporary file first, since range and histogram colouring need the
// whole picture's counts; then the picture is coloured row by row, as the explorer colours its
// own. The destination is checked before any work; the file is written under a temporary name of
// its own and named when whole, never replacing a file. Ctrl+C or SIGTERM stops the export at any
// moment: with --keep-partial the picture is finished with what was computed (the tile in
// progress included, the rest black), otherwise nothing is left behind.
#pragma once

#include "ExplorerOptions.h"

// Runs the export the options ask for, reading "orbisca.ini" and the palette from "data/" in the
// working directory; tiles of `tileSide` pixels. Returns the exit code: 0 when written, 1 on a
// failure (said on stderr, naming the file), 128 + the signal's number when stopped by one (130
// for Ctrl+C, 143 for SIGTERM).
int RunExport(const ExplorerOptions& options, int tileSide = 512);
