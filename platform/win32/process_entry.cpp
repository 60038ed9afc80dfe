// The process entry: joins the arguments into one command line, as Windows hands it over, and
// calls the framework's WinMain. Its result becomes the exit code (-1 leaves the process as 255);
// a run that ends normally but could not write the screenshot asked for ends with 1.
#include "win32/process_entry.h"

#include "d3d9/render_context.h"
#include "win32/platform_state.h"

#include <string>

int RunWindowsProcess(int argc, char** argv) {
    win32::PrepareStandardStreams();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (!commandLine.empty()) commandLine += ' ';
        bool quote = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
        commandLine += quote ? "\"" + argument + "\"" : argument;
    }
    static char processInstance;  // a distinct, non-null instance handle
    const int result = WinMain(&processInstance, nullptr, commandLine.data(), win32::SW_SHOWDEFAULT);
    return result == 0 && d3d9::ScreenshotFailed() ? 1 : result;
}
