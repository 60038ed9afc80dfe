// The explorer's own settings and their file "orbisca.ini", key=value lines with CR LF line
// ends beside "settings.ini" (whose keys are the framework's).
#pragma once

#include <string>

struct ExplorerSettings {
    static constexpr const char* kFileName = "orbisca.ini";

    // The budget loop runs passes until its time is up (or nothing is left to compute) rather
    // than at most 100 a frame.
    bool fastMode = false;
    bool zoomPreview = false;  // V: undecided points drawn from the picture before a change of view
    // The colouring mode's name ("range", "smooth" or "histogram") and the palette texture's.
    std::string colouring = "range";
    std::string palette = "rainbow";
    // The formula the explorer starts with (F steps through them).
    std::string formula = "mandelbrot";

    // Resets every setting to its default, then reads the file; a missing file leaves the
    // defaults. Unknown keys and values a setting does not take are reported and skipped (a
    // flag takes 0 or 1, a name letters, digits, '-' and '_').
    void Load(const char* fileName = kFileName);
    // Writes every setting into the file in one step; on failure the old file stays as it was
    // and the failure is reported with the file's name and the system's reason.
    bool Save(const char* fileName = kFileName) const;
};
